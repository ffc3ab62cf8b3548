// What the entry point hands to the dispatcher for one TWAIN operation.
#pragma once

#include "records/twain_types.h"

struct Triplet {
    TW_IDENTITY* pOrigin;
    TW_UINT32 DG;
    TW_UINT16 DAT;
    TW_UINT16 MSG;
    TW_MEMREF pData;
};
