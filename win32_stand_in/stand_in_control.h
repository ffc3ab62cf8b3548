// What tests of the native build can steer in the native stand-in for Win32.
#pragma once

#include <cstddef>
#include <string>

#include <windows.h>
#include <commdlg.h>

namespace host {

// Makes the next `count` GlobalAlloc/GlobalReAlloc calls fail (after `skip` successes).
void FailGlobalAllocs(int count, int skip = 0);
// Blocks still allocated (for leak checks of what the source keeps).
size_t LiveGlobalBlocks();
// True when `block` is the handle of a live block.
bool IsGlobalBlock(HGLOBAL block);

// The answer of the next save-file dialogs: a path, or cancellation when empty.
void SetSaveDialogAnswer(const std::string& path);
// The last OPENFILENAMEA the source passed to the dialog (copied, strings included).
struct SaveDialogRecord {
    OPENFILENAMEA ofn;
    std::string filter;  // with its embedded zeros
    std::string title;
    std::string defExt;
    int calls;
};
const SaveDialogRecord& LastSaveDialog();

// Sum of the milliseconds asked of Sleep (which returns at once).
unsigned long SleptMilliseconds();

// A stand-in for the manager's module: GetModuleHandleA/LoadLibraryA of
// "twain_32.dll" find it when set, and GetProcAddress "DSM_Entry" returns `entry`.
// Not `resident`: GetModuleHandleA finds it only while LoadLibraryA holds it.
void SetManagerEntry(FARPROC entry, bool loadable = true, bool resident = true);
int ManagerLoadCount();

// Messages sent with SendMessageA, in order.
struct SentMessage {
    HWND window;
    UINT message;
};
const SentMessage* SentMessages(size_t* count);
void ClearSentMessages();

void Reset();

}  // namespace host
