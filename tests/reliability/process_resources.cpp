#include "process_resources.h"

#include <windows.h>

#include <cstdint>

#include <psapi.h>
#include <tlhelp32.h>

namespace {

unsigned long ThreadsOfThisProcess() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    unsigned long count = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    CloseHandle(snapshot);
    return count;
}

// Where the platform does not report the count (wine answers 0), the
// handle table is read one value at a time: a handle is valid when its
// flags can be read.
unsigned long CountHandles() {
    DWORD reported = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &reported) && reported != 0) return reported;
    unsigned long count = 0;
    for (uintptr_t value = 4; value < 0x10000; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}

BOOL CALLBACK CountWindow(HWND window, LPARAM count) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != GetCurrentProcessId()) return TRUE;
    ++*reinterpret_cast<unsigned long*>(count);
    EnumChildWindows(window, CountWindow, count);
    return TRUE;
}

// Where the platform does not report user objects, this process's windows
// (the bulk of them) are counted.
unsigned long CountUserObjects() {
    const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    if (reported != 0) return reported;
    unsigned long count = 0;
    EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Where the platform does not report private memory, the committed private
// regions of the address space are added up.
unsigned long long PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                             sizeof memory) &&
        memory.PrivateUsage != 0)
        return memory.PrivateUsage;
    unsigned long long bytes = 0;
    MEMORY_BASIC_INFORMATION region = {};
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) bytes += region.RegionSize;
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return bytes;
}

}  // namespace

ProcessResources CurrentProcessResources() {
    ProcessResources resources;
    resources.handles = CountHandles();
    resources.gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    resources.userObjects = CountUserObjects();
    resources.threads = ThreadsOfThisProcess();
    resources.privateBytes = PrivateBytes();
    return resources;
}

std::string Describe(const ProcessResources& resources) {
    return "handles " + std::to_string(resources.handles) + ", GDI " + std::to_string(resources.gdiObjects) +
           ", user " + std::to_string(resources.userObjects) + ", threads " + std::to_string(resources.threads) +
           ", private " + std::to_string(resources.privateBytes / 1024) + " KB";
}
