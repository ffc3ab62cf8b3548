#include "library_start.h"

#include <windows.h>

#include "camera/camera_binding.h"
#include "camera/camera_ops.h"
#include "camera/ui_texts.h"
#include "framework/diag_log.h"
#include "framework/module_instance.h"

namespace {

INIT_ONCE g_startOnce = INIT_ONCE_STATIC_INIT;
BindingReport g_binding = {};

// A local atom lives in the process, not in the module: the manager unloads
// and loads the source again and again, and the user hears of a broken
// installation once.
constexpr wchar_t kToldAtom[] = L"Vexelor TWAIN camera library failure shown";

void LogModuleLoad() {
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(g_hModuleInstance, path, MAX_PATH);
    wchar_t process[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, process, MAX_PATH);
    char source[3 * MAX_PATH];
    char application[3 * MAX_PATH];
    DIAG_LOG("source %s (%u-bit) loaded into %s", DiagUtf8(path, source, sizeof source),
             static_cast<unsigned>(sizeof(void*) * 8), DiagUtf8(process, application, sizeof application));
}

BOOL CALLBACK StartOnce(PINIT_ONCE, PVOID, PVOID*) {
    InstallSettings settings;
    ReadInstallSettings(&settings);
    // The environment's switch is read first and wins.
    DiagLogOpenFromEnvironment();
    DiagLogOpen(settings.logFile);
    if (g_DiagLogOn) LogModuleLoad();
    if (BindCameraLibrary(settings, &g_binding) != kBindingDone) {
        DIAG_LOG("source refuses to serve: %s", g_binding.result == kBindingNoProductKey
                                                     ? "no Company value under HKLM\\Software\\Ardentis"
                                                     : "no usable camera library");
        return TRUE;
    }
    LanguageIndex = g_binding.language;
    // The library's initialisation is meant to run once in a process.
    if (g_binding.startedBefore)
        DIAG_LOG("camera library started already in this process");
    else
        CameraSdkInit(LanguageIndex);
    return TRUE;
}

BOOL CALLBACK FindVisibleWindow(HWND window, LPARAM found) {
    if (!IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

bool ThreadShowsAWindow() {
    bool found = false;
    EnumThreadWindows(GetCurrentThreadId(), FindVisibleWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

void TellUserOnce() {
    if (g_binding.result != kBindingLoadFailed || FindAtomW(kToldAtom) != 0) return;
    if (!ThreadShowsAWindow()) {
        DIAG_LOG("camera library failure not shown: no window of this thread to show it over");
        return;
    }
    AddAtomW(kToldAtom);
    ShowBindingFailure(g_binding);
}

}  // namespace

bool StartCameraLibrary() {
    InitOnceExecuteOnce(&g_startOnce, StartOnce, nullptr, nullptr);
    if (g_binding.result == kBindingDone) return true;
    TellUserOnce();
    return false;
}
