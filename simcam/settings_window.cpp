#include "settings_window.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "library_state.h"
#include "sim_camera.h"

namespace {

const char kWindowClass[] = "VXCAMSDK.SimCam.Settings";
const char kPanelClass[] = "VXCAMSDK.SimCam.SettingsPage";
const char kHostClass[] = "VXCAMSDK.SimCam.SettingsHost";
constexpr UINT kSelectPageMessage = WM_APP + 1;
constexpr UINT kDestroyMessage = WM_APP + 2;
// Sent to the host window with a pointer to a CreateRequest; the other three go to a settings
// window.
constexpr UINT kCreateMessage = WM_APP + 3;
constexpr UINT kShowMessage = WM_APP + 4;
constexpr int kOwnerSlot = 0;  // window memory of a settings window: its owner
// The position in this list is the page number used throughout: the bit in pageMask, the index
// into panels and the case in BuildPage.
const char* const kPageNames[kSettingsPageCount] = {"Exposure",   "Color", "LUT",     "Transform", "Video",
                                                    "Resolution", "IO",    "Trigger", "Overlay"};

// One slider of a sensor setting, with the label below it that shows its value.
struct SliderSpec {
    int page;
    SensorSetting setting;
    int id;  // the label is id + 1
    const char* name;
    int low, high, line, pageStep;
    bool asFactor;  // shown as "1.50 x" rather than "150 %"
    int y;
};

// The id after each slider's own belongs to its label, so two sliders need ids at least 2 apart.
// The last column is the top of the label within the page.
const SliderSpec kSliders[] = {
    {0, SensorSetting::Exposure, kExposureSliderId, "Exposure", kMinExposure, kMaxExposure, 5, 25, false, 10},
    {0, SensorSetting::Gain, kGainSliderId, "Gain", kMinGain, kMaxGain, 10, 50, true, 80},
    {1, SensorSetting::Red, kRedGainSliderId, "Red", kMinColourGain, kMaxColourGain, 5, 25, false, 30},
    {1, SensorSetting::Green, kGreenGainSliderId, "Green", kMinColourGain, kMaxColourGain, 5, 25, false, 90},
    {1, SensorSetting::Blue, kBlueGainSliderId, "Blue", kMinColourGain, kMaxColourGain, 5, 25, false, 150},
};

int SensorValue(const SensorLevels& sensor, SensorSetting setting) {
    switch (setting) {
        case SensorSetting::Exposure: return sensor.exposure;
        case SensorSetting::Gain: return sensor.gain;
        case SensorSetting::Red: return sensor.red;
        case SensorSetting::Green: return sensor.green;
        case SensorSetting::Blue: return sensor.blue;
    }
    return 0;
}

// Allocated by BuildSettingsWindow and owned by the window from WM_NCCREATE until WM_NCDESTROY.
// The page panels hold the same pointer but never free it.
struct SettingsState {
    SettingsContent content;
    HWND tab = nullptr;
    HWND panels[kSettingsPageCount] = {};
    int pageOfTab[kSettingsPageCount] = {};
    // The inverse of pageOfTab, with -1 for a page that has no tab. A pageMask of 0x21 selects
    // pages 0 and 5: pageOfTab starts 0, 5, while tabOfPage[0] is 0 and tabOfPage[5] is 1.
    int tabOfPage[kSettingsPageCount] = {};
    int tabCount = 0;
    // Stays null unless the window lives on another thread than its owner within the same process.
    HHOOK ownerWatch = nullptr;
    // Points at a local variable of BuildSettingsWindow, so it may be followed only while
    // CreateWindowExA is running.
    bool* adopted = nullptr;  // set when the window takes the state over
};

// Borrows everything it points to. That holds because the request is either used directly or
// passed with SendMessageA, which keeps the caller waiting until the window is built.
struct CreateRequest {
    HWND owner;
    const char* title;
    const SettingsContent* content;
    DWORD watchedThread;  // the owner's, when the window lives on another thread
};

DWORD g_uiThread = 0;
HWND g_host = nullptr;  // message-only window of the interface thread
INIT_ONCE g_uiStart = INIT_ONCE_STATIC_INIT;

// Null until WM_NCCREATE has stored the pointer and again after WM_NCDESTROY has cleared it; both
// window procedures fall back to default handling then.
SettingsState* StateOf(HWND window) {
    return reinterpret_cast<SettingsState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

HFONT DialogFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

HWND AddControl(HWND panel, const char* type, const char* text, DWORD style, int x, int y, int width, int height,
                int id) {
    // For a child window the menu argument carries the control id. Controls that are never looked
    // up or handled get -1.
    HWND control = CreateWindowExA(0, type, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, panel,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), LibraryModule(), nullptr);
    if (control != nullptr) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), 0);
    return control;
}

void ShowSliderValue(HWND panel, const SliderSpec& slider, int value) {
    char text[48];
    if (slider.asFactor)
        snprintf(text, sizeof text, "%s: %d.%02d x", slider.name, value / 100, value % 100);
    else
        snprintf(text, sizeof text, "%s: %d %%", slider.name, value);
    SetDlgItemTextA(panel, slider.id + 1, text);
}

void BuildSlider(SettingsState* state, HWND panel, const SliderSpec& slider) {
    const int value = SensorValue(state->content.sensor, slider.setting);
    // The label has to exist before ShowSliderValue looks it up by id at the end. It takes 16
    // pixels from slider.y, and the bar follows 18 pixels below that point.
    AddControl(panel, "STATIC", "", 0, 10, slider.y, 300, 16, slider.id + 1);
    HWND bar = AddControl(panel, TRACKBAR_CLASSA, "", WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS, 10, slider.y + 18, 300,
                          30, slider.id);
    // The range goes in before the position, because a trackbar forces its position into the range
    // it has at that moment.
    SendMessageA(bar, TBM_SETRANGE, FALSE, MAKELPARAM(slider.low, slider.high));
    SendMessageA(bar, TBM_SETTICFREQ, slider.pageStep, 0);
    SendMessageA(bar, TBM_SETLINESIZE, 0, slider.line);
    SendMessageA(bar, TBM_SETPAGESIZE, 0, slider.pageStep);
    SendMessageA(bar, TBM_SETPOS, TRUE, value);
    ShowSliderValue(panel, slider, value);
}

void BuildSliders(SettingsState* state, int page, HWND panel) {
    for (const SliderSpec& slider : kSliders)
        if (slider.page == page) BuildSlider(state, panel, slider);
}

void DescribeResolution(const ResolutionConfig& resolution, char* text, size_t size) {
    // snprintf returns the length the full text would have had. Each later part is therefore added
    // only while that length is below the size; otherwise size - used would wrap round to a huge
    // number.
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
    // Entries are added in order and the list has no sort style, so a row number equals the index
    // into resolutions. PanelProc relies on this when it passes the selected row straight to
    // SetCameraResolution.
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
    // Setting the check from code sends no BN_CLICKED, so building the page does not call
    // SetCameraCrossLine.
    SendMessageA(check, BM_SETCHECK, state->content.crossLine ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Pages 0, 1, 5 and 8 have controls that change the camera. The others show fixed text, the frame
// rate, or disabled buttons that send no commands.
void BuildPage(SettingsState* state, int page, HWND panel) {
    char text[64];
    switch (page) {
        case 0: BuildSliders(state, page, panel); break;
        case 1:
            AddControl(panel, "STATIC", "White balance, the gain of each color:", 0, 10, 10, 300, 16, -1);
            BuildSliders(state, page, panel);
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
    // Covers the -1 a tab control reports when nothing is selected, and a window whose pageMask
    // gave it no tabs at all.
    if (tab < 0 || tab >= state->tabCount) return;
    int shown = state->pageOfTab[tab];
    for (int page = 0; page < kSettingsPageCount; ++page)
        if (state->panels[page] != nullptr) ShowWindow(state->panels[page], page == shown ? SW_SHOW : SW_HIDE);
}

// Runs inside WM_CREATE. A false result becomes -1 there, which makes the system destroy the
// half-built window and so frees the state through WM_NCDESTROY.
bool BuildWindow(HWND window, SettingsState* state) {
    RECT client;
    GetClientRect(window, &client);
    // Several rows of tabs, so that every tab can be clicked; the pages are
    // its children, so it must not paint over them.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | TCS_MULTILINE;
    state->tab = CreateWindowExA(WS_EX_CONTROLPARENT, WC_TABCONTROLA, "", style, 6, 6, client.right - 12,
                                 client.bottom - 12, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSettingsTabId)), LibraryModule(), nullptr);
    if (state->tab == nullptr) return false;
    SendMessageA(state->tab, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), 0);
    for (int page = 0; page < kSettingsPageCount; ++page) {
        state->tabOfPage[page] = -1;
        // Skipped pages keep a null panel and a tab number of -1, which ShowTab and
        // kSelectPageMessage check for.
        if ((state->content.pageMask & (1u << page)) == 0) continue;
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(kPageNames[page]);
        SendMessageA(state->tab, TCM_INSERTITEMA, state->tabCount, reinterpret_cast<LPARAM>(&item));
        state->tabOfPage[page] = state->tabCount;
        state->pageOfTab[state->tabCount++] = page;
    }
    RECT area = {0, 0, client.right - 12, client.bottom - 12};
    // Turns the control's whole area into the part left for a page. It has to follow the insertion
    // of all tabs, since their number decides how many rows they take. The result is in the tab
    // control's own coordinates, which suits the panels as its children.
    SendMessageA(state->tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    for (int tab = 0; tab < state->tabCount; ++tab) {
        int page = state->pageOfTab[tab];
        // Panels are created hidden, and ShowTab reveals the first one at the end. The state
        // passed as the last argument reaches PanelProc in WM_NCCREATE, before BuildPage adds any
        // control.
        HWND panel = CreateWindowExA(WS_EX_CONTROLPARENT, kPanelClass, kPageNames[page], WS_CHILD | WS_CLIPSIBLINGS,
                                     area.left, area.top, area.right - area.left, area.bottom - area.top, state->tab,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(SettingsPanelId(page))),
                                     LibraryModule(), state);
        if (panel == nullptr) return false;
        state->panels[page] = panel;
        BuildPage(state, page, panel);
    }
    ShowTab(state, 0);
    return true;
}

bool SliderMoved(HWND panel, HWND bar, SettingsState* state) {
    const int id = GetDlgCtrlID(bar);
    for (const SliderSpec& slider : kSliders) {
        if (slider.id != id) continue;
        // The position is read from the bar rather than from the message, because WM_HSCROLL
        // carries it only for thumb movements, not for keys or clicks beside the thumb.
        int value = static_cast<int>(SendMessageA(bar, TBM_GETPOS, 0, 0));
        SetCameraSensor(state->content.handle, slider.setting, value);
        ShowSliderValue(panel, slider, value);
        return true;
    }
    return false;
}

// Controls notify their direct parent, so their messages arrive here and not in WindowProc. The
// state outlives the panels, as child windows are gone before their parent gets WM_NCDESTROY.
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
            if (lParam != 0 && SliderMoved(panel, reinterpret_cast<HWND>(lParam), state)) return 0;
            break;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            // Gives labels and check boxes the same background as the page. The brush belongs to
            // the system and must not be deleted.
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
        // Kept in the window's extra memory so that FindOwned can read it from another thread
        // without touching the state.
        SetWindowLongPtrA(window, kOwnerSlot, reinterpret_cast<LONG_PTR>(create->hwndParent));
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
            // Selecting a tab from code sends no TCN_SELCHANGE, so the page has to be switched
            // explicitly.
            SendMessageA(state->tab, TCM_SETCURSEL, state->tabOfPage[page], 0);
            ShowTab(state, state->tabOfPage[page]);
            return TRUE;
        }
        case kShowMessage: ShowWindow(window, wParam ? SW_SHOWNORMAL : SW_HIDE); return 0;
        case WM_CLOSE:
            // Closing only hides: the camera's window lives until the camera is closed.
            ShowWindow(window, SW_HIDE);
            return 0;
        // DestroyWindow works only on the thread that created the window, so other threads ask for
        // it with this message.
        case kDestroyMessage: DestroyWindow(window); return 0;
        // Comes before WM_NCDESTROY, while the state and the camera handle in it can still be
        // read.
        case WM_DESTROY: ForgetSettingsWindow(state->content.handle, window); return 0;
        case WM_NCDESTROY:
            if (state->ownerWatch != nullptr) UnhookWindowsHookEx(state->ownerWatch);
            // Cleared before the delete, so that StateOf cannot return a freed pointer.
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            delete state;
            return DefWindowProcA(window, message, wParam, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

struct OwnerSearch {
    HWND owner;
    HWND found[16];
    int count;
};

BOOL CALLBACK FindOwned(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<OwnerSearch*>(lParam);
    // One byte more than the class name needs. The page class begins with the same 24 characters,
    // and a buffer of the exact size would cut its name down to a match.
    char name[sizeof kWindowClass + 1] = "";
    GetClassNameA(window, name, sizeof name);
    // The class is compared first because the owner slot exists only in windows of that class.
    if (strcmp(name, kWindowClass) == 0 &&
        reinterpret_cast<HWND>(GetWindowLongPtrA(window, kOwnerSlot)) == search->owner &&
        search->count < static_cast<int>(sizeof search->found / sizeof search->found[0]))
        search->found[search->count++] = window;
    return TRUE;
}

// The system destroys owned windows with their owner only on the owner's own
// thread; a settings window on the library's thread follows its owner here,
// on the owner's thread, before the owner goes.
LRESULT CALLBACK WatchOwner(int code, WPARAM wParam, LPARAM lParam) {
    // Sent for each window destroyed on the watched thread; for one that owns no settings window
    // the search comes back empty.
    if (code == HCBT_DESTROYWND) {
        OwnerSearch search = {reinterpret_cast<HWND>(wParam), {}, 0};
        EnumThreadWindows(g_uiThread, FindOwned, reinterpret_cast<LPARAM>(&search));
        // The windows are collected first and destroyed afterwards, so the enumeration does not
        // run over a changing set. From this thread the destruction is a synchronous send, and the
        // settings windows are gone before the owner is.
        for (int i = 0; i < search.count; ++i) DestroySettingsWindow(search.found[i]);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Has to run on the thread that will serve the window, as a window belongs to the thread that
// creates it. The content is copied, so the caller's may go away after the call.
HWND BuildSettingsWindow(const CreateRequest& request) {
    SettingsState* state = new (std::nothrow) SettingsState;
    if (state == nullptr) return nullptr;
    state->content = *request.content;
    bool adopted = false;
    state->adopted = &adopted;
    int x = 100, y = 100;
    RECT ownerRect;
    // An owner at (200, 150) puts the window at (240, 190). Without an owner, or when its
    // rectangle cannot be read, it opens at (100, 100).
    if (request.owner != nullptr && GetWindowRect(request.owner, &ownerRect))
        x = ownerRect.left + 40, y = ownerRect.top + 40;
    // The style leaves out WS_VISIBLE, so the window stays hidden until ShowSettingsWindow is
    // called.
    HWND window = CreateWindowExA(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kWindowClass,
                                  request.title ? request.title : "Camera settings",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, x, y, 400, 300, request.owner,
                                  nullptr, LibraryModule(), state);
    // A window that failed after taking the state over has freed it on its destruction.
    if (window == nullptr && !adopted) delete state;
    if (window != nullptr && request.watchedThread != 0)
        state->ownerWatch = SetWindowsHookExA(WH_CBT, WatchOwner, LibraryModule(), request.watchedThread);
    return window;
}

// Runs on the interface thread, whichever thread sent the request, and hands the new window back
// as the result of the SendMessageA call.
LRESULT CALLBACK HostProc(HWND host, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kCreateMessage)
        return reinterpret_cast<LRESULT>(BuildSettingsWindow(*reinterpret_cast<const CreateRequest*>(lParam)));
    return DefWindowProcA(host, message, wParam, lParam);
}

// Loaded here, not imported: a host loads the library to list cameras far more
// often than it opens a settings window. It stays loaded for the process.
void LoadCommonControls() {
    using InitProc = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    HMODULE library = LoadLibraryW(L"comctl32.dll");
    if (library == nullptr) return;
    auto init = reinterpret_cast<InitProc>(reinterpret_cast<void (*)()>(GetProcAddress(library, "InitCommonControlsEx")));
    if (init == nullptr) return;
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_TAB_CLASSES | ICC_BAR_CLASSES;
    init(&controls);
}

bool RegisterClasses() {
    LoadCommonControls();
    const char* names[3] = {kWindowClass, kPanelClass, kHostClass};
    WNDPROC procedures[3] = {WindowProc, PanelProc, HostProc};
    for (int i = 0; i < 3; ++i) {
        WNDCLASSEXA existing = {};
        existing.cbSize = sizeof existing;
        if (GetClassInfoExA(LibraryModule(), names[i], &existing)) continue;
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = procedures[i];
        windowClass.cbWndExtra = i == 0 ? sizeof(LONG_PTR) : 0;
        windowClass.hInstance = LibraryModule();
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = names[i];
        if (RegisterClassExA(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    }
    return true;
}

DWORD WINAPI InterfaceThread(void* ready) {
    HWND host = nullptr;
    if (RegisterClasses())
        host = CreateWindowExA(0, kHostClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, LibraryModule(), nullptr);
    // Set before the event is signalled, so the starting thread finds the final value, null on
    // failure, once its wait ends.
    g_host = host;
    SetEvent(static_cast<HANDLE>(ready));
    if (host == nullptr) return 0;
    MSG message;
    // Ends on WM_QUIT, which gives 0, and on an error, which gives -1. Requests sent from other
    // threads are handled inside GetMessageA and do not appear in the loop.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        // Tab and the arrow keys move between the controls, as in a dialog.
        HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
        if (root != nullptr && root != g_host && IsDialogMessageA(root, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

BOOL CALLBACK StartInterfaceThread(PINIT_ONCE, PVOID, PVOID*) {
    // The thread runs this module's code until the process ends.
    HMODULE pinned = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCSTR>(&StartInterfaceThread), &pinned);
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (ready == nullptr) return FALSE;
    HANDLE thread = CreateThread(nullptr, 0, InterfaceThread, ready, 0, &g_uiThread);
    if (thread != nullptr) {
        HANDLE either[2] = {ready, thread};
        // Waiting for the thread as well as the event avoids hanging forever if the thread ends
        // without signalling.
        WaitForMultipleObjects(2, either, FALSE, INFINITE);
        CloseHandle(thread);
    }
    CloseHandle(ready);
    // FALSE leaves the INIT_ONCE unfinished, so the next CreateSettingsWindow that needs the
    // thread tries again.
    return g_host != nullptr;
}

}  // namespace

HWND CreateSettingsWindow(HWND owner, const char* title, const SettingsContent& content) {
    CreateRequest request = {owner, title, &content, 0};
    DWORD ownerProcess = 0;
    // Without an owner this is 0, which is no thread's id, so the window goes to the interface
    // thread.
    const DWORD ownerThread = owner != nullptr ? GetWindowThreadProcessId(owner, &ownerProcess) : 0;
    // The loop that serves the owner serves its settings window as well, and
    // the system treats the pair as one: destroyed together, disabled
    // together by a modal dialog.
    if (ownerThread == GetCurrentThreadId()) return RegisterClasses() ? BuildSettingsWindow(request) : nullptr;
    if (!InitOnceExecuteOnce(&g_uiStart, StartInterfaceThread, nullptr, nullptr)) return nullptr;
    // An owner in another process is not watched: the watch is set for threads of this process
    // only.
    request.watchedThread = ownerProcess == GetCurrentProcessId() ? ownerThread : 0;
    return reinterpret_cast<HWND>(SendMessageA(g_host, kCreateMessage, 0, reinterpret_cast<LPARAM>(&request)));
}

bool SelectSettingsPage(HWND window, int page) {
    // SendMessageA gives 0 for a window that no longer exists, so that case reads as false, like a
    // page without a tab.
    return SendMessageA(window, kSelectPageMessage, static_cast<WPARAM>(page), 0) == TRUE;
}

void ShowSettingsWindow(HWND window, bool show) { SendMessageA(window, kShowMessage, show ? 1 : 0, 0); }

// Destroys directly on the window's own thread and waits when the window is on the interface
// thread. For a window on any other thread the message is only posted, so the window may still
// exist when this returns.
void DestroySettingsWindow(HWND window) {
    if (!IsWindow(window)) return;
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    if (thread == GetCurrentThreadId())
        DestroyWindow(window);
    else if (thread == g_uiThread)
        SendMessageA(window, kDestroyMessage, 0, 0);
    else
        // The caller's thread may be waiting for this one.
        PostMessageA(window, kDestroyMessage, 0, 0);
}
