// A helper library that a camera library imports. Each copy leaves a marker
// file beside itself when it is loaded, so a test sees which copy the
// loader took.
#include <windows.h>

#include <cstring>

namespace {

HMODULE g_self = nullptr;

void LeaveMarker() {
    char path[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(g_self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    char* separator = strrchr(path, '\\');
    if (separator == nullptr || separator + sizeof "vxcamhelper.loaded" >= path + MAX_PATH) return;
    strcpy(separator + 1, "vxcamhelper.loaded");
    HANDLE marker = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
}

}  // namespace

extern "C" __declspec(dllexport) int __stdcall HelperVersion() { return 1; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_self = instance;
        LeaveMarker();
    }
    return TRUE;
}
