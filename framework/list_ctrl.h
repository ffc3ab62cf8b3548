// A list-view control of a dialog, through the ANSI list-view messages.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "wnd.h"

class CListCtrl : public CWnd {
public:
    CListCtrl() = default;

    // Column `column` with a heading; width -1 leaves the width to a later SetColumnWidth.
    int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT, int width = -1);
    BOOL SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;

    // Row at `item` with the members of LVITEMA that `mask` names; the new row's index, -1 on failure.
    int InsertItem(UINT mask, int item, const char* text, UINT state, UINT stateMask, int image, LPARAM lParam);
    int InsertItem(int item, const char* text);
    BOOL SetItemText(int item, int subItem, const char* text);
    int GetItemText(int item, int subItem, char* text, int size) const;
    BOOL DeleteAllItems();
    int GetItemCount() const;
    UINT GetItemState(int item, UINT mask) const;
    int GetSelectionMark() const;
    int SetSelectionMark(int item);
    BOOL SetItemState(int item, UINT state, UINT mask);
    // The next row after `item` (-1: from the start) with the LVNI_ `flags`, or -1.
    int GetNextItem(int item, int flags) const;

    DWORD GetExtendedStyle() const;
    DWORD SetExtendedStyle(DWORD exStyle);
};
