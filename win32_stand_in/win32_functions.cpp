// The native stand-in for the Win32 functions the request-handling code calls,
// behaving as Windows does where the code could get it wrong.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

// Maps access and disposition to open() flags; sharing, attributes and the template are ignored.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE) {
    int mode = (access & GENERIC_WRITE) ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
    switch (disposition) {
        case CREATE_NEW: mode |= O_CREAT | O_EXCL; break;
        case CREATE_ALWAYS: mode |= O_CREAT | O_TRUNC; break;
        case OPEN_ALWAYS: mode |= O_CREAT; break;
        // OPEN_EXISTING lands here: without O_CREAT a missing file is an error.
        default: break;
    }
    int fd = name == nullptr ? -1 : open(name, mode, 0644);
    if (fd < 0) {
        g_lastError = 2;
        return INVALID_HANDLE_VALUE;
    }
    // Handles are the descriptor plus one, so descriptor 0 does not become a null handle.
    // CloseHandle and WriteFile subtract it again.
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd) + 1);
}

BOOL CloseHandle(HANDLE handle) {
    return close(static_cast<int>(reinterpret_cast<intptr_t>(handle) - 1)) == 0;
}

// A short write still returns TRUE, so the caller must compare `written` with `size`.
BOOL WriteFile(HANDLE file, LPCVOID data, DWORD size, DWORD* written, void*) {
    ssize_t n = write(static_cast<int>(reinterpret_cast<intptr_t>(file) - 1), data, size);
    if (written != nullptr) *written = n < 0 ? 0 : static_cast<DWORD>(n);
    return n >= 0;
}

// Like the platform's: creates an empty file of a new name in `folder`.
UINT GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT, LPSTR name) {
    static unsigned counter = 0;
    const size_t length = strlen(folder);
    const char* separator = length > 0 && folder[length - 1] == '/' ? "" : "/";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The counter gives each attempt another number, and the process id sets processes apart.
        // Process 1000 on its first attempt gets 31001, which is 7919 in the name.
        const unsigned unique = (static_cast<unsigned>(getpid()) * 31u + ++counter) & 0xFFFFu;
        // snprintf returns the length the full text needs, so MAX_PATH or more means it was cut.
        // `name` must have room for MAX_PATH characters.
        if (snprintf(name, MAX_PATH, "%s%s%.3s%04X.tmp", folder, separator, prefix, unique) >= MAX_PATH) return 0;
        // O_EXCL checks and creates in one step, so an existing file is not taken over.
        int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            close(fd);
            // Zero would mean failure, so number 0 is reported as 1 although the file name says
            // 0000.
            return unique == 0 ? 1 : unique;
        }
        // Another name helps only when this one was taken; other errors would come back.
        if (errno != EEXIST) break;
    }
    g_lastError = 3;
    return 0;
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    // rename() replaces an existing target, so the refusal has to come first.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && access(to, F_OK) == 0) return FALSE;
    return rename(from, to) == 0;
}

BOOL DeleteFileA(LPCSTR name) { return unlink(name) == 0; }

namespace {

// The state behind a search handle, created by FindFirstFileA and deleted by FindClose. `folder`
// ends with its separator, so a file name can be appended directly.
struct FolderSearch {
    DIR* dir;
    std::string folder;
    std::string before;  // the pattern's text before its '*' (all of it without one)
    std::string after;
    bool wildcard;
};

// FILETIME counts 100-nanosecond ticks from 1601, and 11644473600 is the number of seconds from
// then to 1970. Time 0 thus becomes 116444736000000000 ticks, split into two 32-bit halves.
FILETIME FileTimeOf(time_t seconds) {
    const uint64_t ticks = (static_cast<uint64_t>(seconds) + 11644473600ull) * 10000000ull;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

bool Matches(const FolderSearch& search, const std::string& name) {
    if (!search.wildcard) return name == search.before;
    // The length check keeps the two parts from overlapping, so "ab*ba" does not match "aba", and
    // keeps the subtraction below from wrapping.
    return name.size() >= search.before.size() + search.after.size() && name.compare(0, search.before.size(), search.before) == 0 &&
           name.compare(name.size() - search.after.size(), search.after.size(), search.after) == 0;
}

bool NextMatch(FolderSearch& search, WIN32_FIND_DATAA* found) {
    while (dirent* entry = readdir(search.dir)) {
        const std::string name = entry->d_name;
        // A longer name would not fit cFileName with its terminator.
        if (!Matches(search, name) || name.size() >= MAX_PATH) continue;
        struct stat info;
        // Entries that cannot be examined, such as a dangling link, are passed over rather than
        // ending the search.
        if (stat((search.folder + name).c_str(), &info) != 0) continue;
        // Fields not set below, the file size among them, read as zero.
        memset(found, 0, sizeof *found);
        found->dwFileAttributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        found->ftLastWriteTime = FileTimeOf(info.st_mtime);
        memcpy(found->cFileName, name.c_str(), name.size() + 1);
        return true;
    }
    return false;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* found) {
    const std::string path = pattern;
    const size_t slash = path.find_last_of("/\\");
    auto* search = new FolderSearch();
    search->folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The first '*' splits the name: "scan*.png" gives "scan" and ".png". A further '*' would be
    // matched literally.
    const size_t star = name.find('*');
    search->wildcard = star != std::string::npos;
    search->before = search->wildcard ? name.substr(0, star) : name;
    search->after = search->wildcard ? name.substr(star + 1) : "";
    search->dir = opendir(search->folder.c_str());
    if (search->dir == nullptr || !NextMatch(*search, found)) {
        // FindClose accepts a search whose folder did not open, so it cleans up both failures.
        FindClose(search);
        return INVALID_HANDLE_VALUE;
    }
    return search;
}

// `search` must come from a successful FindFirstFileA and not be closed yet; it is used unchecked.
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* found) { return NextMatch(*static_cast<FolderSearch*>(search), found); }

BOOL FindClose(HANDLE search) {
    auto* folder = static_cast<FolderSearch*>(search);
    if (folder->dir != nullptr) closedir(folder->dir);
    delete folder;
    return TRUE;
}

void GetSystemTimeAsFileTime(FILETIME* now) { *now = FileTimeOf(time(nullptr)); }

void Sleep(DWORD milliseconds) { g_slept += milliseconds; }
// Time moves 16 ms per call, so a loop polling for a timeout ends without real waiting: 100 ms
// pass within seven further calls.
DWORD GetTickCount() { return g_tick += 16; }
DWORD GetCurrentThreadId() {
    static std::atomic<DWORD> lastId{0};
    // Set on a thread's first call and kept for its life; ids start at 1.
    thread_local const DWORD id = ++lastId;
    return id;
}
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
