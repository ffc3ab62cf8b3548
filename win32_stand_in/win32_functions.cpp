// The native stand-in for the Win32 functions the request-handling code calls,
// behaving as Windows does where the code could get it wrong.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "stand_in_control.h"

namespace {

// `size` is the size asked for, which may be 0 although one byte is then really allocated.
struct Block {
    void* data;
    size_t size;
    int locks;
};

// Blocks by handle. As on Windows, a movable block's handle is not its
// address (GlobalLock gives the address, GlobalHandle finds the handle again),
// so code that takes one for the other fails here too; a fixed block's handle
// is its address.
std::map<HGLOBAL, Block>& Blocks() {
    // Built on first use, so it is ready even for an allocation made while other globals are still
    // being constructed.
    static std::map<HGLOBAL, Block> blocks;
    return blocks;
}

// Handles of movable blocks: values in a range where nothing is mapped, so
// that reading through one faults instead of finding the block's bytes.
HGLOBAL NewMovableHandle() {
    static uintptr_t next = 0;
    // The counter goes up before use, so the first handle is 0x10000000010. Numbers are not given
    // out again, so the handle of a freed movable block stays unknown.
    return reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(0x10000000000ull) + 16 * ++next);
}

int g_failAllocs = 0;
int g_skipAllocs = 0;
std::string g_saveAnswer;
host::SaveDialogRecord g_lastSave = {};
unsigned long g_slept = 0;
DWORD g_lastError = 0;
FARPROC g_managerEntry = nullptr;
bool g_managerLoadable = false;
bool g_managerResident = false;
int g_managerLoads = 0;
std::vector<host::SentMessage> g_sent;
DWORD g_tick = 0;

// The variable's address serves as a module handle that is unique and not null; it is compared,
// not read through.
HMODULE ManagerModule() { return reinterpret_cast<HMODULE>(&g_managerEntry); }

// Decides for one allocation and uses up one count. After FailGlobalAllocs(1, 2) two calls
// succeed, the third fails and later ones succeed again.
bool AllocationFails() {
    if (g_failAllocs <= 0) return false;
    if (g_skipAllocs > 0) {
        --g_skipAllocs;
        return false;
    }
    --g_failAllocs;
    return true;
}

bool IsManagerName(LPCSTR name) { return name != nullptr && strcasecmp(name, "twain_32.dll") == 0; }

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (AllocationFails()) return nullptr;
    // malloc(0) may return null, which would look like a failed allocation.
    void* p = malloc(bytes == 0 ? 1 : bytes);
    if (p == nullptr) return nullptr;
    if (flags & GMEM_ZEROINIT) memset(p, 0, bytes);
    HGLOBAL handle = (flags & GMEM_MOVEABLE) ? NewMovableHandle() : p;
    Blocks()[handle] = Block{p, bytes, 0};
    return handle;
}

// On failure the old block, its handle and its contents stay valid, since realloc leaves the
// original alone and the table is changed last. An unknown handle is refused before
// AllocationFails runs, so it uses up no planned failure.
HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags) {
    auto it = Blocks().find(block);
    if (it == Blocks().end() || AllocationFails()) return nullptr;
    const size_t old = it->second.size;
    void* p = realloc(it->second.data, bytes == 0 ? 1 : bytes);
    if (p == nullptr) return nullptr;
    // Zeroes just the added part: growing from 8 to 20 bytes clears bytes 8 to 19.
    if ((flags & GMEM_ZEROINIT) && bytes > old) memset(static_cast<char*>(p) + old, 0, bytes - old);
    // A movable block keeps its handle; a fixed one is known by its new address.
    const bool fixed = it->first == it->second.data;
    // A movable block keeps its locks, as on Windows.
    const int locks = fixed ? 0 : it->second.locks;
    // The entry goes before the new one is added because the handle, which is the key, may change.
    // What is needed from it must be read above this line.
    Blocks().erase(it);
    HGLOBAL handle = fixed ? p : block;
    if (fixed && (flags & GMEM_MOVEABLE)) handle = NewMovableHandle();
    Blocks()[handle] = Block{p, bytes, locks};
    return handle;
}

// Null means success; an unknown handle comes back unchanged. A block is freed even while locked.
HGLOBAL GlobalFree(HGLOBAL block) {
    auto it = Blocks().find(block);
    if (it == Blocks().end()) return block;
    free(it->second.data);
    Blocks().erase(it);
    return nullptr;
}

LPVOID GlobalLock(HGLOBAL block) {
    auto it = Blocks().find(block);
    if (it == Blocks().end()) return nullptr;
    ++it->second.locks;
    return it->second.data;
}

// TRUE means locks remain. With two locks the first call returns TRUE and the second FALSE; FALSE
// also answers an unknown or unlocked block.
BOOL GlobalUnlock(HGLOBAL block) {
    auto it = Blocks().find(block);
    if (it == Blocks().end() || it->second.locks == 0) return FALSE;
    return --it->second.locks > 0;
}

SIZE_T GlobalSize(HGLOBAL block) {
    auto it = Blocks().find(block);
    return it == Blocks().end() ? 0 : it->second.size;
}

// Finds a block by its start address; an address inside the block gives null.
HGLOBAL GlobalHandle(LPCVOID address) {
    for (const auto& entry : Blocks())
        if (entry.second.data == address) return entry.first;
    return nullptr;
}

// Only a movable block has a lock count to report.
UINT GlobalFlags(HGLOBAL block) {
    auto it = Blocks().find(block);
    if (it == Blocks().end()) return GMEM_INVALID_HANDLE;
    if (it->first == it->second.data) return 0;
    return static_cast<UINT>(it->second.locks) & GMEM_LOCKCOUNT;
}

// The struct has room for just a pointer, so the mutex lives on the heap from here until
// DeleteCriticalSection. Entering before or after that span would use an invalid pointer.
void InitializeCriticalSection(CRITICAL_SECTION* section) { section->lock = new std::recursive_mutex(); }
void EnterCriticalSection(CRITICAL_SECTION* section) { static_cast<std::recursive_mutex*>(section->lock)->lock(); }
void LeaveCriticalSection(CRITICAL_SECTION* section) { static_cast<std::recursive_mutex*>(section->lock)->unlock(); }
void DeleteCriticalSection(CRITICAL_SECTION* section) {
    delete static_cast<std::recursive_mutex*>(section->lock);
    section->lock = nullptr;
}

// posix_memalign wants a power of two that is a multiple of the pointer size; for other alignments
// the result is null. Its blocks are released with plain free.
void* _aligned_malloc(size_t bytes, size_t alignment) {
    void* block = nullptr;
    return posix_memalign(&block, alignment, bytes == 0 ? 1 : bytes) == 0 ? block : nullptr;
}
void _aligned_free(void* block) { free(block); }

namespace {

struct OpenFile {
    std::string path;
    bool deleteAccess;
    bool deleteAtClose;
};

// The files open by handle, for what Windows does at their close.
std::map<int, OpenFile>& OpenFiles() {
    static std::map<int, OpenFile> files;
    return files;
}
std::mutex g_openFilesLock;

int DescriptorOf(HANDLE handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle) - 1); }

}  // namespace

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, void*, DWORD disposition, DWORD flags, HANDLE) {
    int mode = (access & GENERIC_WRITE) ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
    switch (disposition) {
        case CREATE_NEW: mode |= O_CREAT | O_EXCL; break;
        case CREATE_ALWAYS: mode |= O_CREAT | O_TRUNC; break;
        case OPEN_ALWAYS: mode |= O_CREAT; break;
        default: break;
    }
    int fd = name == nullptr ? -1 : open(name, mode, 0644);
    if (fd < 0) {
        g_lastError = errno == EEXIST ? ERROR_FILE_EXISTS : errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
        return INVALID_HANDLE_VALUE;
    }
    // As on Windows, asking for deletion at the close brings the access to delete with it.
    const bool deleteAtClose = (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;
    std::lock_guard<std::mutex> hold(g_openFilesLock);
    OpenFiles()[fd] = OpenFile{name, deleteAtClose || (access & DELETE) != 0, deleteAtClose};
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd) + 1);
}

BOOL CloseHandle(HANDLE handle) {
    const int fd = DescriptorOf(handle);
    {
        std::lock_guard<std::mutex> hold(g_openFilesLock);
        auto it = OpenFiles().find(fd);
        if (it != OpenFiles().end()) {
            if (it->second.deleteAtClose) unlink(it->second.path.c_str());
            OpenFiles().erase(it);
        }
    }
    return close(fd) == 0;
}

BOOL SetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size) {
    std::lock_guard<std::mutex> hold(g_openFilesLock);
    auto it = OpenFiles().find(DescriptorOf(file));
    if (kind != FileDispositionInfo || size < sizeof(FILE_DISPOSITION_INFO) || it == OpenFiles().end() ||
        !it->second.deleteAccess) {
        g_lastError = ERROR_ACCESS_DENIED;
        return FALSE;
    }
    it->second.deleteAtClose = static_cast<const FILE_DISPOSITION_INFO*>(information)->DeleteFile != FALSE;
    return TRUE;
}

// A short write still returns TRUE, so the caller must compare `written` with `size`.
BOOL WriteFile(HANDLE file, LPCVOID data, DWORD size, DWORD* written, void*) {
    ssize_t n = write(static_cast<int>(reinterpret_cast<intptr_t>(file) - 1), data, size);
    if (written != nullptr) *written = n < 0 ? 0 : static_cast<DWORD>(n);
    return n >= 0;
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    // rename() replaces an existing target, so the refusal has to come first.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && access(to, F_OK) == 0) return FALSE;
    return rename(from, to) == 0;
}

BOOL DeleteFileA(LPCSTR name) { return unlink(name) == 0; }

HANDLE OpenThread(DWORD, BOOL, DWORD) { return nullptr; }
DWORD WaitForSingleObject(HANDLE, DWORD) { return WAIT_TIMEOUT; }
void Sleep(DWORD milliseconds) { g_slept += milliseconds; }
DWORD GetTickCount() { return g_tick += 16; }
DWORD GetCurrentThreadId() {
    static std::atomic<DWORD> lastId{0};
    thread_local const DWORD id = ++lastId;
    return id;
}
DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
DWORD GetLastError() { return g_lastError; }
void SetLastError(DWORD error) { g_lastError = error; }

HMODULE LoadLibraryA(LPCSTR name) {
    if (!IsManagerName(name) || !g_managerLoadable) return nullptr;
    ++g_managerLoads;
    return ManagerModule();
}

HMODULE GetModuleHandleA(LPCSTR name) {
    return IsManagerName(name) && g_managerLoadable && (g_managerResident || g_managerLoads > 0) ? ManagerModule()
                                                                                            : nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    if (module != ManagerModule() || name == nullptr || strcmp(name, "DSM_Entry") != 0) return nullptr;
    return g_managerEntry;
}

// Undoes one LoadLibraryA. At zero loads it fails, and a manager that is not resident can no
// longer be found by name.
BOOL FreeLibrary(HMODULE module) {
    if (module != ManagerModule() || g_managerLoads == 0) return FALSE;
    --g_managerLoads;
    return TRUE;
}

// FALSE tells the caller that the message was not a dialog's and is still its to handle.
BOOL IsDialogMessageA(HWND, MSG*) { return FALSE; }

LRESULT SendMessageA(HWND window, UINT message, WPARAM, LPARAM) {
    g_sent.push_back({window, message});
    return 0;
}

BOOL IsWindow(HWND window) { return window != nullptr; }

BOOL ActivateActCtx(HANDLE, ULONG_PTR* cookie) {
    if (cookie != nullptr) *cookie = 0;
    return TRUE;
}
BOOL DeactivateActCtx(DWORD, ULONG_PTR) { return TRUE; }

BOOL GetSaveFileNameA(LPOPENFILENAMEA dialog) {
    // Copies the struct but not what its pointers refer to, which may be gone once the caller
    // returns; hence the separate strings below.
    g_lastSave.ofn = *dialog;
    const char* f = dialog->lpstrFilter;
    g_lastSave.filter.clear();
    if (f != nullptr) {
        // The filter is a run of terminated strings ended by an empty one. "PNG\0*.png\0\0" is
        // stored as 4 + 6 = 10 characters, without the final zero.
        while (*f != '\0') {
            size_t n = strlen(f) + 1;
            g_lastSave.filter.append(f, n);
            f += n;
        }
    }
    g_lastSave.title = dialog->lpstrTitle ? dialog->lpstrTitle : "";
    g_lastSave.defExt = dialog->lpstrDefExt ? dialog->lpstrDefExt : "";
    ++g_lastSave.calls;
    // Reached after recording, so cancelled dialogs are counted too. Ruling out nMaxFile of 0
    // keeps the subtraction below from wrapping.
    if (g_saveAnswer.empty() || dialog->lpstrFile == nullptr || dialog->nMaxFile == 0) return FALSE;
    // Cuts the answer to fit: with nMaxFile 5, "/a/b.png" becomes "/a/b".
    size_t n = g_saveAnswer.size() < dialog->nMaxFile - 1 ? g_saveAnswer.size() : dialog->nMaxFile - 1;
    memcpy(dialog->lpstrFile, g_saveAnswer.data(), n);
    dialog->lpstrFile[n] = '\0';
    return TRUE;
}

namespace host {

void FailGlobalAllocs(int count, int skip) {
    g_failAllocs = count;
    g_skipAllocs = skip;
}
size_t LiveGlobalBlocks() { return Blocks().size(); }
bool IsGlobalBlock(HGLOBAL block) { return Blocks().count(block) != 0; }
void SetSaveDialogAnswer(const std::string& path) { g_saveAnswer = path; }
const SaveDialogRecord& LastSaveDialog() { return g_lastSave; }
unsigned long SleptMilliseconds() { return g_slept; }
void SetManagerEntry(FARPROC entry, bool loadable, bool resident) {
    g_managerEntry = entry;
    g_managerLoadable = loadable;
    g_managerResident = resident;
}
int ManagerLoadCount() { return g_managerLoads; }
// The pointer refers to the live list, so the next SendMessageA may invalidate it.
const SentMessage* SentMessages(size_t* count) {
    *count = g_sent.size();
    return g_sent.data();
}
void ClearSentMessages() { g_sent.clear(); }

void Reset() {
    // Frees the data before the table is cleared, as the table is what still knows the addresses.
    // Handles kept by callers are unknown afterwards.
    for (auto& entry : Blocks()) free(entry.second.data);
    Blocks().clear();
    g_failAllocs = g_skipAllocs = 0;
    g_saveAnswer.clear();
    g_lastSave = {};
    g_slept = 0;
    g_managerEntry = nullptr;
    g_managerLoadable = false;
    g_managerResident = false;
    g_managerLoads = 0;
    g_sent.clear();
}

}  // namespace host
