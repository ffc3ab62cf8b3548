/*
 * Creates a status-bar control and passes pane layout and texts to it by message.
 */
#include "status_bar.h"

#include "module_instance.h"

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
    // The zero position and size do not matter, as the control computes its own place along the
    // parent's bottom edge.
    m_hWnd = CreateWindowExA(0, STATUSCLASSNAMEA, "", style | WS_CHILD, 0, 0, 0, 0, SafeHwnd(parent),
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), g_hModuleInstance, nullptr);
    return m_hWnd != nullptr;
}

BOOL CStatusBar::SetParts(int count, const int* rightEdges) {
    return static_cast<BOOL>(SendMessage(SB_SETPARTS, static_cast<WPARAM>(count),
                                         reinterpret_cast<LPARAM>(rightEdges)));
}

BOOL CStatusBar::SetText(const char* text, int pane, UINT type) {
    // Pane and drawing type share wParam: pane 2 with SBT_NOBORDERS (0x0100) gives 0x0102.
    return static_cast<BOOL>(SendMessage(SB_SETTEXTA, static_cast<WPARAM>(pane) | type,
                                         reinterpret_cast<LPARAM>(text)));
}

int CStatusBar::GetText(char* text, int size, int pane) const {
    int length = LOWORD(SendMessage(SB_GETTEXTLENGTHA, static_cast<WPARAM>(pane)));
    if (size <= 0) return length;
    // SB_GETTEXTA takes no buffer size, so the length is checked first. Ten characters need a size
    // of 11; with 10 the text comes back empty and the result is still 10.
    if (length >= size) {
        text[0] = '\0';
        return length;
    }
    SendMessage(SB_GETTEXTA, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(text));
    return length;
}

// The control places itself at the bottom of its parent when it is told of a size change.
void CStatusBar::Reposition() { SendMessage(WM_SIZE); }
