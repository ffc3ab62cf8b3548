#include "module_hold.h"

#include <windows.h>

namespace {

// Only the thread that runs the source's calls and windows takes and releases holds.
int g_nHolds = 0;
HMODULE g_hHeldModule = nullptr;

}  // namespace

void HoldModule() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&HoldModule), &self))
        return;
    g_hHeldModule = self;
    ++g_nHolds;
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

void ReleaseModuleHold() {
    if (g_nHolds == 0) return;
    --g_nHolds;
    FreeLibrary(g_hHeldModule);
}
