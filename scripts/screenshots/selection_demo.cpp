// Shows the camera selection dialog with three cameras, one of them open, in
// the language given as first argument (0, 1, 2), for screenshots. Once the
// dialog is on screen it prints its window rectangle ("x y width height") and
// a line "ready"; it cancels the dialog when the file named by the second
// argument appears, or after a minute.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "camera/camera_selection.h"
#include "camera/ui_texts.h"
#include "fake_camera.h"
#include "ui_test_setup.h"

namespace {

BOOL CALLBACK FindDialog(HWND window, LPARAM lParam) {
    char className[32] = "";
    GetClassNameA(window, className, sizeof className);
    if (strcmp(className, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(lParam) = window;
    return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    PrepareModuleDialogs();
    LanguageIndex = argc > 1 ? atoi(argv[1]) : 0;
    const char* doneFile = argc > 2 ? argv[2] : nullptr;
    // The row the user clicks before the picture, or -1 for the dialog as it
    // opens, with the first row chosen.
    const int clickedRow = argc > 3 ? atoi(argv[3]) : 1;

    FakeCamera& fake = InstallFakeCamera();
    fake.openedNames = {"VX-GE500 #0002"};
    CameraDevInfo devices[64] = {};
    devices[0] = MakeListedDevice("VX-U3130 #0001", "USB3.0", "CMOS 1/2\"", "2.1.0");
    devices[1] = MakeListedDevice("VX-GE500 #0002", "GigE", "CMOS 2/3\"", "1.4.2");
    devices[2] = MakeListedDevice("VX-U2030 #0003", "USB2.0", "CCD 1/3\"", "3.0.1");

    const DWORD uiThread = GetCurrentThreadId();
    std::thread watcher([&] {
        HWND dialog = nullptr;
        for (int i = 0; i < 500 && dialog == nullptr; ++i) {
            EnumThreadWindows(uiThread, FindDialog, reinterpret_cast<LPARAM>(&dialog));
            if (dialog == nullptr) Sleep(20);
        }
        if (dialog == nullptr) return;
        HWND list = GetDlgItem(dialog, 1039);
        if (clickedRow >= 0) {
            RECT row = {};
            row.left = LVIR_BOUNDS;
            SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(clickedRow), reinterpret_cast<LPARAM>(&row));
            POINT point = {row.left + 40, (row.top + row.bottom) / 2};
            PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
            PostMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
        }
        Sleep(500);
        RECT rect = {};
        GetWindowRect(dialog, &rect);
        printf("%ld %ld %ld %ld\nready\n", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        fflush(stdout);
        for (int i = 0; i < 600; ++i) {
            if (doneFile != nullptr && GetFileAttributesA(doneFile) != INVALID_FILE_ATTRIBUTES) break;
            Sleep(100);
        }
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    ChooseCamera(nullptr, devices, 3);
    watcher.join();
    return 0;
}
