#include "allocation_counter.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

volatile LONG g_count = 0;
volatile LONG g_countOffThread = 0;
DWORD g_ownerThread = 0;
constexpr int kRememberedCalls = 8;
const char* volatile g_firstCalls[kRememberedCalls] = {};

void Counted(const char* name) {
    const LONG index = InterlockedIncrement(&g_count) - 1;
    if (GetCurrentThreadId() != g_ownerThread) InterlockedIncrement(&g_countOffThread);
    if (index < kRememberedCalls) g_firstCalls[index] = name;
}

using PfnMalloc = void*(__cdecl*)(size_t);
using PfnCalloc = void*(__cdecl*)(size_t, size_t);
using PfnRealloc = void*(__cdecl*)(void*, size_t);
using PfnStrdup = char*(__cdecl*)(const char*);
using PfnAlignedMalloc = void*(__cdecl*)(size_t, size_t);
using PfnGlobalAlloc = HGLOBAL(WINAPI*)(UINT, SIZE_T);
using PfnGlobalReAlloc = HGLOBAL(WINAPI*)(HGLOBAL, SIZE_T, UINT);
using PfnLocalAlloc = HLOCAL(WINAPI*)(UINT, SIZE_T);
using PfnHeapAlloc = LPVOID(WINAPI*)(HANDLE, DWORD, SIZE_T);

PfnMalloc g_malloc;
PfnCalloc g_calloc;
PfnRealloc g_realloc;
PfnStrdup g_strdup;
PfnAlignedMalloc g_alignedMalloc;
PfnGlobalAlloc g_globalAlloc;
PfnGlobalReAlloc g_globalReAlloc;
PfnLocalAlloc g_localAlloc;
PfnHeapAlloc g_heapAlloc;

void* __cdecl CountedMalloc(size_t size) {
    Counted("malloc");
    return g_malloc(size);
}
void* __cdecl CountedCalloc(size_t count, size_t size) {
    Counted("calloc");
    return g_calloc(count, size);
}
void* __cdecl CountedRealloc(void* block, size_t size) {
    Counted("realloc");
    return g_realloc(block, size);
}
char* __cdecl CountedStrdup(const char* text) {
    Counted("_strdup");
    return g_strdup(text);
}
void* __cdecl CountedAlignedMalloc(size_t size, size_t alignment) {
    Counted("_aligned_malloc");
    return g_alignedMalloc(size, alignment);
}
HGLOBAL WINAPI CountedGlobalAlloc(UINT flags, SIZE_T size) {
    Counted("GlobalAlloc");
    return g_globalAlloc(flags, size);
}
HGLOBAL WINAPI CountedGlobalReAlloc(HGLOBAL block, SIZE_T size, UINT flags) {
    Counted("GlobalReAlloc");
    return g_globalReAlloc(block, size, flags);
}
HLOCAL WINAPI CountedLocalAlloc(UINT flags, SIZE_T size) {
    Counted("LocalAlloc");
    return g_localAlloc(flags, size);
}
LPVOID WINAPI CountedHeapAlloc(HANDLE heap, DWORD flags, SIZE_T size) {
    Counted("HeapAlloc");
    return g_heapAlloc(heap, flags, size);
}

struct Forwarder {
    const char* name;
    void* hook;
};

const Forwarder kForwarders[] = {
    {"malloc", reinterpret_cast<void*>(CountedMalloc)},
    {"calloc", reinterpret_cast<void*>(CountedCalloc)},
    {"realloc", reinterpret_cast<void*>(CountedRealloc)},
    {"_strdup", reinterpret_cast<void*>(CountedStrdup)},
    {"_aligned_malloc", reinterpret_cast<void*>(CountedAlignedMalloc)},
    {"GlobalAlloc", reinterpret_cast<void*>(CountedGlobalAlloc)},
    {"GlobalReAlloc", reinterpret_cast<void*>(CountedGlobalReAlloc)},
    {"LocalAlloc", reinterpret_cast<void*>(CountedLocalAlloc)},
    {"HeapAlloc", reinterpret_cast<void*>(CountedHeapAlloc)},
};

const void* HookFor(const char* name) {
    for (const Forwarder& forwarder : kForwarders)
        if (strcmp(forwarder.name, name) == 0) return forwarder.hook;
    return nullptr;
}

struct Patched {
    void** slot;
    void* original;
};
std::vector<Patched> g_patched;

void WriteSlot(void** slot, void* value) {
    DWORD protection = 0;
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection)) return;
    *slot = value;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
}

template <typename Pfn>
void Resolve(Pfn* target, HMODULE module, const char* name) {
    *target = reinterpret_cast<Pfn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

AllocationCounter::AllocationCounter() {
    g_ownerThread = GetCurrentThreadId();
    HMODULE crt = GetModuleHandleA("msvcrt.dll");
    if (crt == nullptr) crt = LoadLibraryA("msvcrt.dll");
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    Resolve(&g_malloc, crt, "malloc");
    Resolve(&g_calloc, crt, "calloc");
    Resolve(&g_realloc, crt, "realloc");
    Resolve(&g_strdup, crt, "_strdup");
    Resolve(&g_alignedMalloc, crt, "_aligned_malloc");
    Resolve(&g_globalAlloc, kernel, "GlobalAlloc");
    Resolve(&g_globalReAlloc, kernel, "GlobalReAlloc");
    Resolve(&g_localAlloc, kernel, "LocalAlloc");
    Resolve(&g_heapAlloc, kernel, "HeapAlloc");
    Reset();
}

AllocationCounter::~AllocationCounter() {
    for (const Patched& patched : g_patched) WriteSlot(patched.slot, patched.original);
    g_patched.clear();
}

bool AllocationCounter::Hook(HMODULE module) {
    if (module == nullptr) return false;
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return false;
    bool hooked = false;
    for (auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         descriptor->Name != 0; ++descriptor) {
        if (descriptor->OriginalFirstThunk == 0) continue;
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + descriptor->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            const void* hook = HookFor(reinterpret_cast<const char*>(byName->Name));
            if (hook == nullptr) continue;
            void** slot = reinterpret_cast<void**>(&slots->u1.Function);
            g_patched.push_back(Patched{slot, *slot});
            WriteSlot(slot, const_cast<void*>(hook));
            hooked = true;
        }
    }
    return hooked;
}

long AllocationCounter::Count() const { return g_count; }

long AllocationCounter::CountOffThread() const { return g_countOffThread; }

std::string AllocationCounter::FirstCalls() const {
    std::string calls;
    for (int i = 0; i < kRememberedCalls && i < g_count; ++i) {
        if (!calls.empty()) calls += ", ";
        calls += g_firstCalls[i] != nullptr ? g_firstCalls[i] : "?";
    }
    return calls;
}

void AllocationCounter::Reset() {
    InterlockedExchange(&g_count, 0);
    InterlockedExchange(&g_countOffThread, 0);
    for (auto& call : g_firstCalls) call = nullptr;
}
