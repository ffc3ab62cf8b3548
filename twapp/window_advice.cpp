/*
 * Picks the advice with two probes in turn: an ntdll export that tells wine from Windows, then the
 * DISPLAY variable.
 */
#include "window_advice.h"

#include <windows.h>

std::string SessionWindowAdvice() {
    // wine's ntdll alone exports its version.
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr) return "";
    // Without a buffer the call returns the size needed, terminator included, so zero means not
    // set.
    if (GetEnvironmentVariableA("DISPLAY", nullptr, 0) == 0)
        return "wine has no X display (DISPLAY is not set): run twapp on a desktop or under \"xvfb-run -a\"";
    return "wine found no usable display: the prefix's wine server may have been started by a program "
           "without a display, or may still be starting; wait for it with \"wineserver -w\" (same "
           "WINEPREFIX) and run twapp again";
}
