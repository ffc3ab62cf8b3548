// The module's start and end. Static initialisation creates the application
// object and then the source's record, and that is all the module does while
// it loads: a manager loads every installed source each time an application
// opens it, under the system's loader lock, where nothing may wait for a
// thread, a window or a library. The rest of the start waits for the first
// triplet that needs it (library_start.cpp). The application object releases
// the record when the module is unloaded; the camera library stays loaded
// until the process ends.
#include <windows.h>

#include "camera/camera_selection.h"
#include "framework/activation_context.h"
#include "framework/app.h"
#include "framework/diag_log.h"
#include "library_start.h"
#include "preview/preview_access.h"
#include "source_context.h"

class CMFc_testApp : public CModuleApp {
public:
    CMFc_testApp() : CModuleApp(nullptr) {}
    ~CMFc_testApp() override;
    BOOL InitInstance() override;
};

namespace {

const SourceWindows kModuleWindows = {NewPreviewWindow, NewHiddenCapture, DeletePreviewWindow,
                                      ChooseCamera,     LastChosenCamera, ReportNoCamera};

struct SourceContextStart {
    SourceContextStart() {
        g_pSourceContext = CreateSourceContext(&kModuleWindows);
        if (g_pSourceContext != nullptr) g_pSourceContext->startCameraLibrary = StartCameraLibrary;
    }
};

}  // namespace

CMFc_testApp theApp;
// Defined after the application object, so it runs after its construction.
SourceContextStart g_sourceContextStart;

// Without its record the source could answer no triplet: refuse the load.
BOOL CMFc_testApp::InitInstance() {
    CModuleApp::InitInstance();
    return g_pSourceContext != nullptr;
}

CMFc_testApp::~CMFc_testApp() {
    DIAG_LOG("source unloading");
    if (g_pSourceContext != nullptr) {
        // The window closes its camera and stops its capture thread first:
        // both report into the record that is released next. A window holds
        // the module (framework/module_hold.h), so a window still open here
        // means the process is ending: its capture thread is gone and the
        // camera library may be detached already, so the window is left to
        // the end of the process rather than closed.
        if (g_pSourceContext->previewWin != nullptr && !CModuleApp::IsProcessEnding())
            ShutDownPreview(*g_pSourceContext);
        DestroySourceContext(g_pSourceContext);
        g_pSourceContext = nullptr;
    }
    ReleaseModuleActivationContext();
}
