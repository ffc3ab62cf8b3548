// The capability table with its allowed, default and current values.
#pragma once

#include <cstddef>

#include "records/twain_types.h"

constexpr int kCapabilityRecordCount = 38;
constexpr size_t kCapabilityValueAreaBytes = 1024;

// How one capability is typed and answered. The value references point into
// the owning store's value area, in the stored forms of containers.h.
struct CapabilityRecord {
    TW_UINT16 capId;           // 0: an unused record
    TW_UINT16 itemType;        // TWTY_ of every value
    TW_UINT16 getContainer;    // TWON_ of the MSG_GET reply
    TW_UINT16 valueContainer;  // TWON_ of the current and default replies
    TW_UINT32 supportMask;     // TWQC_ bits of the accepted messages
    TW_UINT32 allowedCount;    // for a range: minimum, maximum, step
    TW_UINT8* allowedValues;
    TW_UINT32 defaultCount;
    TW_UINT8* defaultValues;
    TW_UINT32 currentCount;
    TW_UINT8* currentValues;
};

// The records point into the value area, so a store is never copied.
struct CapabilityStore {
    CapabilityStore() = default;
    CapabilityStore(const CapabilityStore&) = delete;
    CapabilityStore& operator=(const CapabilityStore&) = delete;

    alignas(4) TW_UINT8 valueArea[kCapabilityValueAreaBytes];
    CapabilityRecord records[kCapabilityRecordCount];
};

// Fills every value and record as the source starts; unused records stay zero.
void InitCapabilityStore(CapabilityStore& store);
// Zeroes the records before the store is released.
void ClearCapabilityStore(CapabilityStore& store);
