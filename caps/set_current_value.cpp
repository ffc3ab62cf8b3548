// MSG_SET: storing exactly the value the application sends in a one-value,
// or refusing it.
#include <windows.h>

#include <cstring>

#include "capability_negotiation.h"
#include "containers.h"

namespace {

constexpr SIZE_T kItemTypeBytes = 2;

TW_INT32 StoredUnits(const TW_UINT8* stored) {
    TW_FIX32 value;
    memcpy(&value, stored, sizeof value);
    return Fix32Units(value);
}

// A range takes every value from its minimum to its maximum, between its
// steps too: applications send the positions of their sliders, and each one
// must hold. The step is only what the range reports.
bool LiesWithinRange(const CapabilityRecord& record, const TW_UINT8* value) {
    const TW_INT32 v = StoredUnits(value);
    return v >= StoredUnits(record.allowedValues) && v <= StoredUnits(record.allowedValues + 4);
}

bool IsAllowed(const CapabilityRecord& record, const TW_UINT8* value) {
    if (record.getContainer == TWON_RANGE && record.itemType == TWTY_FIX32 && record.allowedCount >= 3)
        return LiesWithinRange(record, value);
    const TW_UINT32 itemSize = ItemSize(record.itemType);
    return FindItemIndex(record.allowedValues, record.allowedCount, itemSize, value) < record.allowedCount;
}

// The application's block must hold an item type and an item of the record's
// type, and name that type; nothing beyond the block is read.
bool HoldsItemOfType(HGLOBAL block, TW_UINT16 itemType) {
    if (block == nullptr) return false;
    const auto* data = static_cast<const TW_UINT8*>(GlobalLock(block));
    if (data == nullptr) return false;
    bool holds = false;
    if (GlobalSize(block) >= kItemTypeBytes + ItemSize(itemType)) {
        TW_UINT16 blockType;
        memcpy(&blockType, data, sizeof blockType);
        holds = blockType == itemType;
    }
    GlobalUnlock(block);
    return holds;
}

}  // namespace

TW_UINT16 SetCurrentValue(CapabilityRecord& record, const TW_CAPABILITY& capability, TW_UINT16& conditionCode) {
    conditionCode = TWCC_BADVALUE;
    // Only a one-value names a single value; the item at offset 2 of an
    // enumeration, a range or an array is a count or a bound, never the
    // value asked for.
    const TW_UINT16 containerKind = capability.ConType;
    if (containerKind != TWON_ONEVALUE) return TWRC_FAILURE;
    if (!HoldsItemOfType(capability.hContainer, record.itemType)) return TWRC_FAILURE;
    TW_UINT8 value[kMaxItemSize] = {};
    const TW_UINT32 itemSize = ItemSize(record.itemType);
    if (itemSize > sizeof value || !ReadOneValueItem(capability, value, itemSize)) return TWRC_FAILURE;
    if (!IsAllowed(record, value)) return TWRC_FAILURE;
    memcpy(record.currentValues, value, itemSize);
    conditionCode = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}
