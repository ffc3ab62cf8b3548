// Blocks the source hands to the application (capability containers, the
// native transfer's bitmap). A TWAIN 2 manager gives the source its own
// allocator, and the application may free such a block with the manager's
// DSM_MemFree or with GlobalFree.
#pragma once

#include <windows.h>

#include "twain_types.h"

// The record of the manager's entry points that the source keeps for its
// session (DAT_ENTRYPOINT): its DSM_MemAllocate, when set, makes the blocks;
// without one, or with no record, GlobalAlloc does.
void UseManagerEntry(const TW_ENTRYPOINT* entry);

// A zeroed block of `bytes` that GlobalLock opens: the manager's when it gave
// an allocator, otherwise movable global memory. Null when memory is short.
HGLOBAL AllocateApplicationBlock(SIZE_T bytes);
// The same not zeroed first, for a block every byte of which the caller
// writes: zeroing a whole image's block would touch each of its pages once
// more, on one thread, before the copy does.
HGLOBAL AllocateApplicationBitmap(SIZE_T bytes);
