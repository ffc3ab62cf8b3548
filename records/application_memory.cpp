#include "application_memory.h"

#include <cstring>

namespace {

// One manager has the source open at a time, and the blocks are made on the
// application's thread, so the allocator is module state rather than a
// parameter of every reply builder.
DSM_MEMALLOCATE g_managerAllocate = nullptr;

HGLOBAL AllocateFromManager(SIZE_T bytes) {
    if (bytes > 0xFFFFFFFFu) return nullptr;
    return static_cast<HGLOBAL>(g_managerAllocate(static_cast<TW_UINT32>(bytes)));
}

HGLOBAL AllocateZeroedFromManager(SIZE_T bytes) {
    HGLOBAL block = AllocateFromManager(bytes);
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

void UseManagerAllocator(DSM_MEMALLOCATE allocate) { g_managerAllocate = allocate; }

HGLOBAL AllocateApplicationBlock(SIZE_T bytes) {
    if (bytes == 0) return nullptr;
    if (g_managerAllocate != nullptr) return AllocateZeroedFromManager(bytes);
    return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
}

HGLOBAL AllocateApplicationBitmap(SIZE_T bytes) {
    if (bytes == 0) return nullptr;
    if (g_managerAllocate != nullptr) return AllocateFromManager(bytes);
    return GlobalAlloc(GMEM_MOVEABLE, bytes);
}
