// Drives the library's settings window with the messages that a user's
// clicks produce.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Dispatches every message waiting for this thread.
void Pump();
// Pumps messages until `done()` or `timeoutMs` has passed; returns done().
template <typename Done>
bool PumpUntil(Done done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!done() && GetTickCount() - start < timeoutMs) {
        Pump();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return done();
}

HWND SettingsTab(HWND settings);
HWND SettingsPanel(HWND settings, int page);
std::vector<std::string> TabNames(HWND settings);
// The page whose panel shows; -1 when none or several do.
int ShownPage(HWND settings);
// Presses and releases the mouse on the tab named `name`; false when there is none.
bool ClickTab(HWND settings, const std::string& name);
// Presses and releases the mouse on item `index` of a list box.
bool ClickListItem(HWND list, int index);
