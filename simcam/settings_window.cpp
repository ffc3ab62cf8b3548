#include "settings_window.h"

#include <commctrl.h>

#include <cstdio>
#include <new>

#include "library_state.h"
#include "sim_camera.h"

namespace {

const char kWindowClass[] = "VXCAMSDK.SimCam.Settings";
const char kPanelClass[] = "VXCAMSDK.SimCam.SettingsPage";
constexpr UINT kSelectPageMessage = WM_APP + 1;
constexpr UINT kDestroyMessage = WM_APP + 2;
const char* const kPageNames[kSettingsPageCount] = {"Exposure",   "Color", "LUT",     "Transform", "Video",
                                                    "Resolution", "IO",    "Trigger", "Overlay"};

struct SettingsState {
    SettingsContent content;
    HWND tab = nullptr;
    HWND panels[kSettingsPageCount] = {};
    int pageOfTab[kSettingsPageCount] = {};
    int tabOfPage[kSettingsPageCount] = {};
    int tabCount = 0;
    HWND exposureValue = nullptr;
    bool* adopted = nullptr;  // set when the window takes the state over
};

SettingsState* StateOf(HWND window) {
    return reinterpret_cast<SettingsState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

HWND AddControl(HWND panel, const char* type, const char* text, DWORD style, int x, int y, int width, int height,
                int id) {
    HWND control = CreateWindowExA(0, type, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, panel,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), LibraryModule(), nullptr);
    if (control != nullptr)
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    return control;
}

void ShowExposure(SettingsState* state, int exposure) {
    char text[32];
    snprintf(text, sizeof text, "Exposure: %d %%", exposure);
    SetWindowTextA(state->exposureValue, text);
}

void BuildExposurePage(SettingsState* state, HWND panel) {
    AddControl(panel, "STATIC", "Brightness of the image, in percent of the standard exposure.", 0, 10, 10, 320, 20,
               -1);
    HWND slider = AddControl(panel, TRACKBAR_CLASSA, "", WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS, 10, 40, 300, 30,
                             kExposureSliderId);
    SendMessageA(slider, TBM_SETRANGE, FALSE, MAKELPARAM(kMinExposure, kMaxExposure));
    SendMessageA(slider, TBM_SETTICFREQ, 25, 0);
    SendMessageA(slider, TBM_SETLINESIZE, 0, 5);
    SendMessageA(slider, TBM_SETPAGESIZE, 0, 25);
    SendMessageA(slider, TBM_SETPOS, TRUE, state->content.exposure);
    state->exposureValue = AddControl(panel, "STATIC", "", 0, 10, 80, 200, 20, kExposureValueId);
    ShowExposure(state, state->content.exposure);
}

void DescribeResolution(const ResolutionConfig& resolution, char* text, size_t size) {
    int used = snprintf(text, size, "%d x %d", resolution.size.width, resolution.size.height);
    if (resolution.binning.width > 0 && used > 0 && static_cast<size_t>(used) < size)
        used += snprintf(text + used, size - used, " (binning %d x %d)", resolution.binning.width,
                         resolution.binning.height);
    if (resolution.roi.width > 0 && used > 0 && static_cast<size_t>(used) < size)
        snprintf(text + used, size - used, " (region %d x %d)", resolution.roi.width, resolution.roi.height);
}

void BuildResolutionPage(SettingsState* state, HWND panel) {
    AddControl(panel, "STATIC", "Frame size:", 0, 10, 10, 200, 20, -1);
    HWND list = AddControl(panel, "LISTBOX", "", WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 10, 32, 300, 150,
                           kResolutionListId);
    for (int i = 0; i < state->content.resolutionCount; ++i) {
        char text[96];
        DescribeResolution(state->content.resolutions[i], text, sizeof text);
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    SendMessageA(list, LB_SETCURSEL, state->content.resolution, 0);
}

void BuildOverlayPage(SettingsState* state, HWND panel) {
    HWND check =
        AddControl(panel, "BUTTON", "Cross line", WS_TABSTOP | BS_AUTOCHECKBOX, 10, 10, 200, 20, kCrossLineCheckId);
    SendMessageA(check, BM_SETCHECK, state->content.crossLine ? BST_CHECKED : BST_UNCHECKED, 0);
}

void BuildPage(SettingsState* state, int page, HWND panel) {
    char text[64];
    switch (page) {
        case 0: BuildExposurePage(state, panel); break;
        case 1:
            SendMessageA(AddControl(panel, "BUTTON", "Automatic white balance", BS_AUTOCHECKBOX | WS_DISABLED, 10, 10,
                                    240, 20, -1),
                         BM_SETCHECK, BST_CHECKED, 0);
            break;
        case 2: AddControl(panel, "STATIC", "Look-up table: linear (gamma 1.0)", 0, 10, 10, 300, 20, -1); break;
        case 3:
            AddControl(panel, "BUTTON", "Mirror", BS_AUTOCHECKBOX | WS_DISABLED, 10, 10, 200, 20, -1);
            AddControl(panel, "BUTTON", "Flip", BS_AUTOCHECKBOX | WS_DISABLED, 10, 35, 200, 20, -1);
            break;
        case 4:
            snprintf(text, sizeof text, "Frame rate: %d frames per second", state->content.frameRate);
            AddControl(panel, "STATIC", text, 0, 10, 10, 300, 20, -1);
            break;
        case 5: BuildResolutionPage(state, panel); break;
        case 6: AddControl(panel, "STATIC", "This camera has no inputs or outputs.", 0, 10, 10, 300, 20, -1); break;
        case 7:
            AddControl(panel, "BUTTON", "Continuous", BS_AUTORADIOBUTTON | WS_DISABLED, 10, 10, 200, 20, -1);
            AddControl(panel, "BUTTON", "Software trigger", BS_AUTORADIOBUTTON | WS_DISABLED, 10, 35, 200, 20, -1);
            break;
        case 8: BuildOverlayPage(state, panel); break;
    }
}

void ShowTab(SettingsState* state, int tab) {
    if (tab < 0 || tab >= state->tabCount) return;
    int shown = state->pageOfTab[tab];
    for (int page = 0; page < kSettingsPageCount; ++page)
        if (state->panels[page] != nullptr) ShowWindow(state->panels[page], page == shown ? SW_SHOW : SW_HIDE);
}

bool BuildWindow(HWND window, SettingsState* state) {
    RECT client;
    GetClientRect(window, &client);
    // Several rows of tabs, so that every tab can be clicked.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | TCS_MULTILINE;
    state->tab =
        CreateWindowExA(0, WC_TABCONTROLA, "", style, 6, 6, client.right - 12, client.bottom - 12, window,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSettingsTabId)), LibraryModule(), nullptr);
    if (state->tab == nullptr) return false;
    SendMessageA(state->tab, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    for (int page = 0; page < kSettingsPageCount; ++page) {
        state->tabOfPage[page] = -1;
        if ((state->content.pageMask & (1u << page)) == 0) continue;
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(kPageNames[page]);
        SendMessageA(state->tab, TCM_INSERTITEMA, state->tabCount, reinterpret_cast<LPARAM>(&item));
        state->tabOfPage[page] = state->tabCount;
        state->pageOfTab[state->tabCount++] = page;
    }
    RECT area = {0, 0, client.right - 12, client.bottom - 12};
    SendMessageA(state->tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    for (int tab = 0; tab < state->tabCount; ++tab) {
        int page = state->pageOfTab[tab];
        HWND panel = CreateWindowExA(0, kPanelClass, kPageNames[page], WS_CHILD | WS_CLIPSIBLINGS, area.left, area.top,
                                     area.right - area.left, area.bottom - area.top, state->tab,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(SettingsPanelId(page))),
                                     LibraryModule(), state);
        if (panel == nullptr) return false;
        state->panels[page] = panel;
        BuildPage(state, page, panel);
    }
    ShowTab(state, 0);
    return true;
}

LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(panel, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    SettingsState* state = StateOf(panel);
    if (state == nullptr) return DefWindowProcA(panel, message, wParam, lParam);
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == kResolutionListId && HIWORD(wParam) == LBN_SELCHANGE) {
                int selected = static_cast<int>(SendMessageA(reinterpret_cast<HWND>(lParam), LB_GETCURSEL, 0, 0));
                SetCameraResolution(state->content.handle, selected);
                return 0;
            }
            if (LOWORD(wParam) == kCrossLineCheckId && HIWORD(wParam) == BN_CLICKED) {
                bool on = SendMessageA(reinterpret_cast<HWND>(lParam), BM_GETCHECK, 0, 0) == BST_CHECKED;
                SetCameraCrossLine(state->content.handle, on);
                return 0;
            }
            break;
        case WM_HSCROLL:
            if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kExposureSliderId) {
                int exposure = static_cast<int>(SendMessageA(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0));
                SetCameraExposure(state->content.handle, exposure);
                ShowExposure(state, exposure);
                return 0;
            }
            break;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    return DefWindowProcA(panel, message, wParam, lParam);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* adopted = static_cast<SettingsState*>(create->lpCreateParams);
        *adopted->adopted = true;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(adopted));
    }
    SettingsState* state = StateOf(window);
    if (state == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
        case WM_CREATE: return BuildWindow(window, state) ? 0 : -1;
        case WM_NOTIFY: {
            auto* notice = reinterpret_cast<NMHDR*>(lParam);
            if (notice->hwndFrom == state->tab && notice->code == TCN_SELCHANGE) {
                ShowTab(state, static_cast<int>(SendMessageA(state->tab, TCM_GETCURSEL, 0, 0)));
                return 0;
            }
            break;
        }
        case kSelectPageMessage: {
            int page = static_cast<int>(wParam);
            if (page < 0 || page >= kSettingsPageCount || state->tabOfPage[page] < 0) return FALSE;
            SendMessageA(state->tab, TCM_SETCURSEL, state->tabOfPage[page], 0);
            ShowTab(state, state->tabOfPage[page]);
            return TRUE;
        }
        case WM_CLOSE:
            // Closing only hides: the camera's window lives until the camera is closed.
            ShowWindow(window, SW_HIDE);
            return 0;
        case kDestroyMessage: DestroyWindow(window); return 0;
        case WM_DESTROY: ForgetSettingsWindow(state->content.handle, window); return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            delete state;
            return DefWindowProcA(window, message, wParam, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterClasses() {
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_TAB_CLASSES | ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);
    WNDCLASSEXA classes[2] = {};
    const char* names[2] = {kWindowClass, kPanelClass};
    WNDPROC procedures[2] = {WindowProc, PanelProc};
    for (int i = 0; i < 2; ++i) {
        WNDCLASSEXA existing = {};
        existing.cbSize = sizeof existing;
        if (GetClassInfoExA(LibraryModule(), names[i], &existing)) continue;
        classes[i].cbSize = sizeof classes[i];
        classes[i].lpfnWndProc = procedures[i];
        classes[i].hInstance = LibraryModule();
        classes[i].hCursor = LoadCursor(nullptr, IDC_ARROW);
        classes[i].hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        classes[i].lpszClassName = names[i];
        if (RegisterClassExA(&classes[i]) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    }
    return true;
}

}  // namespace

HWND CreateSettingsWindow(HWND owner, const char* title, const SettingsContent& content) {
    if (!RegisterClasses()) return nullptr;
    SettingsState* state = new (std::nothrow) SettingsState;
    if (state == nullptr) return nullptr;
    state->content = content;
    bool adopted = false;
    state->adopted = &adopted;
    int x = 100, y = 100;
    RECT ownerRect;
    if (owner != nullptr && GetWindowRect(owner, &ownerRect)) x = ownerRect.left + 40, y = ownerRect.top + 40;
    HWND window = CreateWindowExA(WS_EX_DLGMODALFRAME, kWindowClass, title ? title : "Camera settings",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, x, y, 400, 300, owner, nullptr,
                                  LibraryModule(), state);
    // A window that failed after taking the state over has freed it on its destruction.
    if (window == nullptr && !adopted) delete state;
    return window;
}

bool SelectSettingsPage(HWND window, int page) {
    return SendMessageA(window, kSelectPageMessage, static_cast<WPARAM>(page), 0) == TRUE;
}

void ShowSettingsWindow(HWND window, bool show) { ShowWindow(window, show ? SW_SHOWNORMAL : SW_HIDE); }

void DestroySettingsWindow(HWND window) {
    if (!IsWindow(window)) return;
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
        DestroyWindow(window);
    else
        PostMessageA(window, kDestroyMessage, 0, 0);
}
