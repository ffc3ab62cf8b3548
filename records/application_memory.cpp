#include "application_memory.h"

#include <cstring>

namespace {

// One manager has the source open at a time, so the record it handed over
// is looked at here rather than passed to every reply builder; the source's
// record owns it, and this only reads it.
const TW_ENTRYPOINT* g_managerEntry = nullptr;

DSM_MEMALLOCATE ManagerAllocator() {
    return g_managerEntry != nullptr ? reinterpret_cast<DSM_MEMALLOCATE>(g_managerEntry->DSM_MemAllocate) : nullptr;
}

HGLOBAL AllocateFromManager(DSM_MEMALLOCATE allocate, SIZE_T bytes) {
    if (bytes > 0xFFFFFFFFu) return nullptr;
    return static_cast<HGLOBAL>(allocate(static_cast<TW_UINT32>(bytes)));
}

HGLOBAL AllocateZeroedFromManager(DSM_MEMALLOCATE allocate, SIZE_T bytes) {
    HGLOBAL block = AllocateFromManager(allocate, bytes);
    if (block == nullptr) return nullptr;
    // A container's unused bytes are the application's to read, and the
    // manager's allocator need not zero.
    void* data = GlobalLock(block);
    if (data == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    memset(data, 0, bytes);
    GlobalUnlock(block);
    return block;
}

}  // namespace

void UseManagerEntry(const TW_ENTRYPOINT* entry) { g_managerEntry = entry; }

HGLOBAL AllocateApplicationBlock(SIZE_T bytes) {
    if (bytes == 0) return nullptr;
    if (DSM_MEMALLOCATE allocate = ManagerAllocator()) return AllocateZeroedFromManager(allocate, bytes);
    return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
}

HGLOBAL AllocateApplicationBitmap(SIZE_T bytes) {
    if (bytes == 0) return nullptr;
    if (DSM_MEMALLOCATE allocate = ManagerAllocator()) return AllocateFromManager(allocate, bytes);
    return GlobalAlloc(GMEM_MOVEABLE, bytes);
}
