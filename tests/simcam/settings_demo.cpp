// Shows one page of the simulated camera's settings window (the page index
// is the first argument), for screenshots. Once the page is on screen it
// prints the window rectangle ("x y width height") and a line "ready"; it
// closes the camera when the file named by the second argument appears, or
// after a minute.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "camera/camera_ops.h"
#include "window_driver.h"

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
    // The owner stays hidden: the preview window's place is not what is shown.
    HWND owner = CreateWindowExA(0, "STATIC", "Owner", WS_OVERLAPPEDWINDOW, 20, 20, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
    if (CameraCreateSettingPage(handle, owner, title, nullptr, nullptr, 0xFFFFFF7F) != 0 ||
        CameraSetActiveSettingSubPage(handle, page) != 0 || CameraShowSettingPage(handle, 1) != 0) {
        fprintf(stderr, "page %d could not be shown\n", page);
        return 1;
    }
    HWND settings = FindWindowA(nullptr, title);
    PumpUntil([&] { return IsWindowVisible(settings) != FALSE; }, 5000);
    // Give the X server the time to show what was painted.
    PumpUntil([] { return false; }, 700);
    RECT rect = {};
    GetWindowRect(settings, &rect);
    printf("%ld %ld %ld %ld\nready\n", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    fflush(stdout);
    PumpUntil([&] { return doneFile != nullptr && GetFileAttributesA(doneFile) != INVALID_FILE_ATTRIBUTES; }, 60000);
    CameraUnInit(handle);
    DestroyWindow(owner);
    return 0;
}
