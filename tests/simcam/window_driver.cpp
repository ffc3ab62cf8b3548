/*
 * Finds the parts of the settings window by control id and drives them with synthetic mouse
 * messages, so that the window's own click handling runs. ClickTab looks the name up through
 * TabNames, asks the tab control for that item's rectangle and hands it to Click; ClickListItem
 * does the same for a list box by index. Pump then lets the posted follow-up messages take effect
 * before the caller looks at the result.
 */
#include "window_driver.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "simcam/simcam_test_api.h"

void Pump() {
    MSG message;
    // PeekMessage returns at once when the queue is empty, so this loop never waits for a message.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

HWND SettingsTab(HWND settings) { return GetDlgItem(settings, kSettingsTabId); }

HWND SettingsPanel(HWND settings, int page) { return GetDlgItem(SettingsTab(settings), SettingsPanelId(page)); }

std::vector<std::string> TabNames(HWND settings) {
    std::vector<std::string> names;
    HWND tab = SettingsTab(settings);
    int count = static_cast<int>(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[64] = {};
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(tab, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
        names.push_back(text);
    }
    return names;
}

int ShownPage(HWND settings) {
    int shown = -1;
    for (int page = 0; page < kSettingsPageCount; ++page) {
        HWND panel = SettingsPanel(settings, page);
        // Tests the panel's own style bit; IsWindowVisible would also depend on whether the parent
        // windows are shown.
        if (panel == nullptr || !(GetWindowLongA(panel, GWL_STYLE) & WS_VISIBLE)) continue;
        if (shown != -1) return -1;
        shown = page;
    }
    return shown;
}

namespace {

void Click(HWND window, const RECT& rect) {
    // The middle of the rectangle in client coordinates: left 10, right 50, top 0, bottom 20 gives
    // (30, 10).
    LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(window, WM_LBUTTONUP, 0, at);
    Pump();
}

}  // namespace

bool ClickTab(HWND settings, const std::string& name) {
    std::vector<std::string> names = TabNames(settings);
    auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) return false;
    RECT rect;
    if (!SendMessageA(SettingsTab(settings), TCM_GETITEMRECT, found - names.begin(), reinterpret_cast<LPARAM>(&rect)))
        return false;
    Click(SettingsTab(settings), rect);
    return true;
}

bool ClickListItem(HWND list, int index) {
    RECT rect;
    if (SendMessageA(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect)) == LB_ERR) return false;
    Click(list, rect);
    return true;
}
