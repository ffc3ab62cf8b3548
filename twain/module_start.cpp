// The module's start and end. Static initialisation creates the application
// object and then the source's record; the application object binds the camera
// library when the module is attached and releases the record when the module
// is unloaded. The camera library itself stays loaded until the process ends.
#include <windows.h>
#include <commctrl.h>

#include "camera/camera_binding.h"
#include "camera/camera_ops.h"
#include "camera/camera_selection.h"
#include "camera/ui_texts.h"
#include "framework/activation_context.h"
#include "framework/app.h"
#include "framework/diag_log.h"
#include "framework/module_instance.h"
#include "preview/preview_access.h"
#include "source_context.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

class CMFc_testApp : public CModuleApp {
public:
    CMFc_testApp() : CModuleApp(nullptr) {}
    ~CMFc_testApp() override;
    BOOL InitInstance() override;
};

namespace {

const SourceWindows kModuleWindows = {NewPreviewWindow, DeletePreviewWindow, ChooseCamera, ReportNoCamera};

// Static initialisation runs before the module's entry point has told the
// module its instance, so the context is built from the image's own address.
struct SourceContextStart {
    SourceContextStart() {
        g_pSourceContext = CreateSourceContext(&kModuleWindows);
        CreateModuleActivationContext(reinterpret_cast<HMODULE>(&__ImageBase));
        ModuleActivationScope activation;
        InitCommonControls();
    }
};

}  // namespace

CMFc_testApp theApp;
// Defined after the application object, so it runs after its construction.
SourceContextStart g_sourceContextStart;

namespace {

void LogModuleLoad() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(g_hModuleInstance, path, sizeof path);
    char process[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, process, sizeof process);
    DIAG_LOG("source %s (%u-bit) loaded into %s", path, static_cast<unsigned>(sizeof(void*) * 8), process);
}

}  // namespace

BOOL CMFc_testApp::InitInstance() {
    CModuleApp::InitInstance();
    DiagLogOpenFromEnvironment();
    OpenLogFromInstallSettings();
    if (g_DiagLogOn) LogModuleLoad();
    // Without its record the source could answer no triplet: refuse the load.
    if (g_pSourceContext == nullptr) return FALSE;
    const int binding = BindCameraLibrary();
    if (binding != kBindingDone) {
        DIAG_LOG("source refuses to load: %s", binding == kBindingNoProductKey
                                                    ? "no Company value under HKLM\\Software\\Ardentis"
                                                    : "no usable camera library");
        return FALSE;
    }
    LanguageIndex = g_BindingLanguage;
    CameraSdkInit(LanguageIndex);
    return TRUE;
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
