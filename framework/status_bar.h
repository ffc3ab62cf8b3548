// A status bar along the bottom edge of its parent window (the common
// status-bar control), with panes whose texts are set through the ANSI message.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "wnd.h"

// The platform's usual id of a window's status bar.
constexpr UINT kStatusBarDefaultId = 0xE801;

class CStatusBar : public CWnd {
public:
    CStatusBar() = default;

    // Creates the bar as a child of `parent`; FALSE when it could not be created.
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE, UINT id = kStatusBarDefaultId);
    // `count` panes; `rightEdges` are client x coordinates, -1 runs to the right edge.
    BOOL SetParts(int count, const int* rightEdges);
    BOOL SetText(const char* text, int pane = 0, UINT type = 0);
    int GetText(char* text, int size, int pane = 0) const;
    // Puts the bar back along the bottom of its parent; call it when the parent's size changes.
    void Reposition();
};
