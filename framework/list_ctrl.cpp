/*
 * Wraps list-view messages: each method packs its arguments into the message parameters or a
 * zeroed item or column structure, sends it, and casts the answer. Nothing is cached, so rows,
 * texts and selection live in the control alone.
 */
#include "list_ctrl.h"

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width) {
    LVCOLUMNA lvColumn = {};
    lvColumn.mask = LVCF_FMT | LVCF_TEXT;
    lvColumn.fmt = format;
    lvColumn.pszText = const_cast<char*>(heading);
    // The control reads cx only when LVCF_WIDTH is in the mask, so -1 is never taken as a width.
    if (width != -1) {
        lvColumn.mask |= LVCF_WIDTH;
        lvColumn.cx = width;
    }
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(column),
                                        reinterpret_cast<LPARAM>(&lvColumn)));
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
    // The width travels in the low word of lParam, so only its low 16 bits arrive.
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(width, 0)));
}

int CListCtrl::GetColumnWidth(int column) const {
    return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

int CListCtrl::InsertItem(UINT mask, int item, const char* text, UINT state, UINT stateMask, int image,
                          LPARAM lParam) {
    LVITEMA lvItem = {};
    lvItem.mask = mask;
    lvItem.iItem = item;
    lvItem.pszText = const_cast<char*>(text);
    lvItem.state = state;
    lvItem.stateMask = stateMask;
    lvItem.iImage = image;
    lvItem.lParam = lParam;
    return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&lvItem)));
}

// With LVIF_TEXT as the mask, the control ignores the zeros passed for state, image and lParam.
int CListCtrl::InsertItem(int item, const char* text) { return InsertItem(LVIF_TEXT, item, text, 0, 0, 0, 0); }

BOOL CListCtrl::SetItemText(int item, int subItem, const char* text) {
    LVITEMA lvItem = {};
    // This message takes the row from wParam and needs no mask; subitem 0 is the row's own label.
    lvItem.iSubItem = subItem;
    lvItem.pszText = const_cast<char*>(text);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(item),
                                         reinterpret_cast<LPARAM>(&lvItem)));
}

int CListCtrl::GetItemText(int item, int subItem, char* text, int size) const {
    LVITEMA lvItem = {};
    lvItem.iSubItem = subItem;
    lvItem.pszText = text;
    // The size counts the terminating null: a buffer of 32 receives at most 31 characters.
    lvItem.cchTextMax = size;
    return static_cast<int>(SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(item),
                                        reinterpret_cast<LPARAM>(&lvItem)));
}

BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }

int CListCtrl::GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }

UINT CListCtrl::GetItemState(int item, UINT mask) const {
    return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(item), mask));
}

int CListCtrl::GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK)); }

int CListCtrl::SetSelectionMark(int item) {
    return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, static_cast<LPARAM>(item)));
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    LVITEMA lvItem = {};
    // Only the bits in the mask change. State LVIS_SELECTED with mask LVIS_SELECTED | LVIS_FOCUSED
    // selects the row and takes the focus from it. An item of -1 applies the change to all rows.
    lvItem.state = state;
    lvItem.stateMask = mask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lvItem)));
}

int CListCtrl::GetNextItem(int item, int flags) const {
    // To visit the selected rows, start at -1 with LVNI_SELECTED and pass each result back in
    // until -1 returns.
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(item), MAKELPARAM(flags, 0)));
}

DWORD CListCtrl::GetExtendedStyle() const {
    return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE));
}

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
    // A zero wParam means no mask, so exStyle replaces the whole set; to add one style, combine it
    // with GetExtendedStyle first.
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(exStyle)));
}
