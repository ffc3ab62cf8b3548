// Shows one page of the simulated camera's settings window (the page index
// is the first argument), for screenshots, as a program that calls the
// library alone does: no window of its own, and no message loop. Once the
// page is on screen it prints the window rectangle ("x y width height") and a
// line "ready"; it closes the camera when the file named by the second
// argument appears, or after a minute.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "camera/camera_ops.h"

namespace {

// Waits without dispatching a message: the library's window serves itself.
template <typename Done>
bool Wait(Done done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!done() && GetTickCount() - start < timeoutMs) Sleep(20);
    return done();
}

}  // namespace

int main(int argc, char** argv) {
    const int page = argc > 1 ? atoi(argv[1]) : 0;
    const char* doneFile = argc > 2 ? argv[2] : nullptr;
    HMODULE module = LoadLibraryA("VXCAMSDK.dll");
    if (module == nullptr) {
        fprintf(stderr, "VXCAMSDK.dll not found\n");
        return 1;
    }
    g_CameraLibrary.hModule = module;
    for (int i = 0; i < kCameraEntryCount; ++i) g_CameraLibrary.entries[i] = GetProcAddress(module, g_CameraEntryNames[i]);

    CameraSdkInit(0);
    CameraDevInfo devices[4] = {};
    int count = 4, handle = -1;
    if (CameraEnumerateDevice(devices, &count) != 0 || count < 1 || CameraInit(&devices[0], -1, -1, &handle) != 0) {
        fprintf(stderr, "no camera could be opened\n");
        return 1;
    }
    CameraPlay(handle);
    char title[] = "[Vexelor VX-1280C]Camera settings";
    if (CameraCreateSettingPage(handle, nullptr, title, nullptr, nullptr, 0xFFFFFF7F) != 0 ||
        CameraSetActiveSettingSubPage(handle, page) != 0 || CameraShowSettingPage(handle, 1) != 0) {
        fprintf(stderr, "page %d could not be shown\n", page);
        return 1;
    }
    HWND settings = FindWindowA(nullptr, title);
    Wait([&] { return settings != nullptr && !GetUpdateRect(settings, nullptr, FALSE); }, 5000);
    // Give the X server the time to show what was painted.
    Sleep(700);
    RECT rect = {};
    GetWindowRect(settings, &rect);
    printf("%ld %ld %ld %ld\nready\n", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    fflush(stdout);
    Wait([&] { return doneFile != nullptr && GetFileAttributesA(doneFile) != INVALID_FILE_ATTRIBUTES; }, 60000);
    CameraUnInit(handle);
    return 0;
}
