#include "module_hold.h"

#include <atomic>

#if defined(_WIN32)

namespace {

// Holds taken by HoldModule, and those of them whose release waits for the
// next call from the host. Threads other than the application's may call the
// source, so both are counted atomically.
std::atomic<int> g_nHolds{0};
std::atomic<int> g_nDeferredReleases{0};

HMODULE ThisModule() {
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisModule), &self);
    return self;
}

}  // namespace

void HoldModule() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&HoldModule), &self))
        return;
    g_nHolds.fetch_add(1);
}

void ReleaseModuleHold() {
    int holds = g_nHolds.load();
    while (holds > 0 && !g_nHolds.compare_exchange_weak(holds, holds - 1)) {
    }
    if (holds > 0) FreeLibrary(ThisModule());
}

void ReleaseModuleHoldLater() { g_nDeferredReleases.fetch_add(1); }

void ReleaseDeferredModuleHolds() {
    for (int due = g_nDeferredReleases.exchange(0); due > 0; --due) ReleaseModuleHold();
}

HMODULE HoldLibraryContaining(const void* address) {
    HMODULE module = nullptr;
    const auto at = static_cast<LPCSTR>(address);
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, at,
                            &module) ||
        module == GetModuleHandleA(nullptr))
        return nullptr;
    return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, at, &module) ? module : nullptr;
}

#else
// The native build's code is a program's, which stays until its end.
void HoldModule() {}
void ReleaseModuleHold() {}
void ReleaseModuleHoldLater() {}
void ReleaseDeferredModuleHolds() {}
#endif
