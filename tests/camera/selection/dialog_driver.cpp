/*
 * Runs a modal dialog on the calling thread while a second thread finds it, hands it to a callback
 * and waits for it to close. The second thread is needed because the modal call does not return
 * before the dialog is gone. The remaining functions read texts, rows and columns through window
 * messages, or act on controls with mouse and button messages. They rely on the dialog living in
 * the same process, since list view messages carry pointers to local buffers, and on the modal
 * loop dispatching what they send.
 */
#include "dialog_driver.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

// EnumThreadWindows passes one LPARAM, so the wanted owner and the result travel together in this
// struct.
struct FindContext {
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM lParam) {
    FindContext* context = reinterpret_cast<FindContext*>(lParam);
    char className[32] = "";
    GetClassNameA(window, className, sizeof className);
    // "#32770" is the system class of dialogs and message boxes alike. Hidden windows are passed
    // over, so a dialog still being set up is not reported.
    if (strcmp(className, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    // A null owner accepts any visible dialog of the thread.
    if (context->owner != nullptr && GetWindow(window, GW_OWNER) != context->owner) return TRUE;
    context->found = window;
    return FALSE;
}

BOOL CALLBACK CollectStaticText(HWND window, LPARAM lParam) {
    char className[32] = "";
    GetClassNameA(window, className, sizeof className);
    if (_stricmp(className, "Static") == 0)
        reinterpret_cast<std::vector<std::wstring>*>(lParam)->push_back(WindowTextW(window));
    return TRUE;
}

POINT RowCentre(HWND list, int row) {
    RECT rect = {};
    // LVM_GETITEMRECT reads the wanted part from the left field before it overwrites the
    // rectangle.
    rect.left = LVIR_BOUNDS;
    SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    // Away from the left edge: the first column holds the row's text.
    return POINT{rect.left + 40, (rect.top + rect.bottom) / 2};
}

// Posted, not sent: on button-down a list view may run its own loop until the release arrives, so
// a sent press could block before the release is queued.
void PostMouse(HWND list, UINT message, WPARAM keys, POINT point) {
    PostMessageA(list, message, keys, MAKELPARAM(point.x, point.y));
}

}  // namespace

HWND WaitForOwnedDialog(DWORD thread, HWND owner, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        FindContext context = {owner, nullptr};
        EnumThreadWindows(thread, FindOwnedDialog, reinterpret_cast<LPARAM>(&context));
        if (context.found != nullptr) return context.found;
        // The unsigned difference survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32
        // ms. The search comes before this check, so a timeout of 0 still looks once.
        if (GetTickCount() - start > timeoutMs) return nullptr;
        Sleep(20);
    }
}

int DriveModal(HWND owner, const std::function<int()>& modal, const std::function<void(HWND dialog)>& user) {
    // Taken here because inside the lambda the call would return the watcher's own id.
    const DWORD uiThread = GetCurrentThreadId();
    std::thread watcher([&] {
        HWND dialog = WaitForOwnedDialog(uiThread, owner, 10000);
        if (dialog == nullptr) {
            ADD_FAILURE() << "the dialog did not appear";
            return;
        }
        user(dialog);
        if (!WaitUntil([&] { return !IsWindow(dialog); }, 5000)) {
            ADD_FAILURE() << "the dialog was left open";
            // A message box of the dialog first, then the dialog itself.
            for (int i = 0; i < 4 && IsWindow(dialog); ++i) {
                if (HWND box = WaitForOwnedDialog(uiThread, dialog, 0)) PostMessageA(box, WM_COMMAND, IDOK, 0);
                PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                Sleep(500);
            }
        }
    });
    int result = modal();
    // The watcher uses this function's locals by reference, so it must end before they go out of
    // scope.
    watcher.join();
    return result;
}

std::wstring WindowTextW(HWND window) {
    wchar_t text[512] = L"";
    GetWindowTextW(window, text, 512);
    return text;
}

std::wstring Decode(const std::string& bytes, UINT codePage) {
    if (bytes.empty()) return std::wstring();
    // One wide character per byte is enough room: four bytes of double-byte text give two
    // characters, and the resize drops the rest.
    std::wstring text(bytes.size(), L'\0');
    int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                     &text[0], static_cast<int>(text.size()));
    // Invalid bytes give a readable marker, so a failed comparison shows the cause.
    if (length <= 0) return L"(not valid in code page " + std::to_wstring(codePage) + L")";
    text.resize(length);
    return text;
}

std::vector<std::wstring> StaticTexts(HWND window) {
    std::vector<std::wstring> texts;
    // The enumeration also descends into children of children.
    EnumChildWindows(window, CollectStaticText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

std::vector<std::vector<std::string>> ListRows(HWND list, int columns) {
    std::vector<std::vector<std::string>> rows;
    int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        std::vector<std::string> texts;
        for (int column = 0; column < columns; ++column) {
            char text[260] = "";
            LVITEMA item = {};
            item.iSubItem = column;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
            texts.push_back(text);
        }
        rows.push_back(texts);
    }
    return rows;
}

std::string ColumnHeader(HWND list, int column) {
    char text[260] = "";
    LVCOLUMNA lvColumn = {};
    lvColumn.mask = LVCF_TEXT;
    lvColumn.pszText = text;
    lvColumn.cchTextMax = sizeof text;
    if (!SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&lvColumn)))
        return "(no column)";
    return text;
}

int ColumnFormat(HWND list, int column) {
    LVCOLUMNA lvColumn = {};
    lvColumn.mask = LVCF_FMT;
    SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&lvColumn));
    // Stays 0, which equals LVCFMT_LEFT, when the column does not exist.
    return lvColumn.fmt;
}

int ColumnCount(HWND list) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    return static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
}

void ClickRow(HWND list, int row) {
    POINT point = RowCentre(list, row);
    PostMouse(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMouse(list, WM_LBUTTONUP, 0, point);
}

void DoubleClickAt(HWND list, POINT point) {
    PostMouse(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMouse(list, WM_LBUTTONUP, 0, point);
    // Windows delivers the second press of a double-click as WM_LBUTTONDBLCLK in place of another
    // WM_LBUTTONDOWN.
    PostMouse(list, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
    PostMouse(list, WM_LBUTTONUP, 0, point);
}

void DoubleClickRow(HWND list, int row) { DoubleClickAt(list, RowCentre(list, row)); }

// Sent, so it returns after the dialog has handled the command; if that opens a message box, the
// call waits until the box closes.
void PressButton(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
