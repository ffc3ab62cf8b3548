#include "ui_test_setup.h"

#include <windows.h>
#include <commctrl.h>

#include "framework/module_instance.h"
#include "framework/activation_context.h"

HINSTANCE g_hModuleInstance = nullptr;

namespace {

// Under wine on an X server without a window manager (the test display),
// every managed window waits two seconds to be mapped. Wine reads this
// per-program setting when its display driver starts, which is at the first
// window; Windows ignores the key.
void LeaveWindowsUnmanagedUnderWine() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    char key[MAX_PATH + 64];
    wsprintfA(key, "Software\\Wine\\AppDefaults\\%s\\X11 Driver", name);
    HKEY handle = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(handle, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
    RegCloseKey(handle);
}

}  // namespace

void PrepareModuleDialogs() {
    LeaveWindowsUnmanagedUnderWine();
    g_hModuleInstance = GetModuleHandleA(nullptr);
    CreateModuleActivationContext(g_hModuleInstance);
    ModuleActivationScope activation;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
}
