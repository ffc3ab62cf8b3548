#include "common_controls.h"

#if defined(_WIN32)
#include <commctrl.h>

#include "activation_context.h"

namespace {

using InitCommonControlsExProc = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
using GetSaveFileNameProc = BOOL(WINAPI*)(OPENFILENAMEA*);

INIT_ONCE g_controlsOnce = INIT_ONCE_STATIC_INIT;
INIT_ONCE g_dialogsOnce = INIT_ONCE_STATIC_INIT;
GetSaveFileNameProc g_getSaveFileName = nullptr;

template <typename Proc>
Proc Entry(HMODULE library, const char* name) {
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

// Each library stays loaded for the rest of the process: windows of its
// classes may outlive this module's calls, and its start is paid once.
BOOL CALLBACK LoadControls(PINIT_ONCE, PVOID, PVOID*) {
    BuildModuleActivationContext();
    ModuleActivationScope activation;
    HMODULE library = LoadLibraryW(L"comctl32.dll");
    auto init = library != nullptr ? Entry<InitCommonControlsExProc>(library, "InitCommonControlsEx") : nullptr;
    if (init != nullptr) {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
        init(&controls);
    }
    return TRUE;
}

BOOL CALLBACK LoadDialogs(PINIT_ONCE, PVOID, PVOID*) {
    BuildModuleActivationContext();
    ModuleActivationScope activation;
    HMODULE library = LoadLibraryW(L"comdlg32.dll");
    if (library != nullptr) g_getSaveFileName = Entry<GetSaveFileNameProc>(library, "GetSaveFileNameA");
    return TRUE;
}

}  // namespace

void LoadCommonControls() { InitOnceExecuteOnce(&g_controlsOnce, LoadControls, nullptr, nullptr); }

BOOL ShowSaveFileDialog(OPENFILENAMEA* dialog) {
    InitOnceExecuteOnce(&g_dialogsOnce, LoadDialogs, nullptr, nullptr);
    if (g_getSaveFileName == nullptr) return FALSE;
    ModuleActivationScope activation;
    return g_getSaveFileName(dialog);
}

#else
// The native build's stand-in answers the dialog itself and has no controls.
void LoadCommonControls() {}

BOOL ShowSaveFileDialog(OPENFILENAMEA* dialog) { return GetSaveFileNameA(dialog); }
#endif
