// Drives a modal dialog as a user would, from a second thread: it waits for
// the dialog to appear, reads its controls through their messages and
// clicks with the mouse messages a control would receive.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/wait_until.h"

// Runs `modal` on the calling thread. `user` runs on a watcher thread with
// the first visible dialog of the calling thread that `owner` owns; a dialog
// that `user` leaves open is cancelled after a while and counts as a failure.
int DriveModal(HWND owner, const std::function<int()>& modal, const std::function<void(HWND dialog)>& user);

// A visible dialog of `thread` owned by `owner`, or null after the timeout.
HWND WaitForOwnedDialog(DWORD thread, HWND owner, DWORD timeoutMs);

std::wstring WindowTextW(HWND window);
// Decodes bytes of code page `codePage` (the ANSI texts of the source).
std::wstring Decode(const std::string& bytes, UINT codePage);
// The texts of the static controls of a window, as a message box shows them.
std::vector<std::wstring> StaticTexts(HWND window);

// The list view, read through the ANSI messages the source writes with.
std::vector<std::vector<std::string>> ListRows(HWND list, int columns);
std::string ColumnHeader(HWND list, int column);
int ColumnFormat(HWND list, int column);
int ColumnCount(HWND list);

// Mouse on the list: a click or double-click in the middle of a row, or at a
// point in the list's client coordinates.
void ClickRow(HWND list, int row);
void DoubleClickRow(HWND list, int row);
void DoubleClickAt(HWND list, POINT point);
// A button press as the button itself reports it (BM_CLICK).
void PressButton(HWND dialog, int id);
