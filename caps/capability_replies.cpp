// The containers that answer MSG_GET, MSG_GETCURRENT and MSG_GETDEFAULT.
#include <cstring>

#include "capability_negotiation.h"
#include "containers.h"

namespace {

// A range field in container form: the stored TW_FIX32 is already one, an
// integer is zero-extended.
TW_UINT32 RangeField(const TW_UINT8* stored, TW_UINT16 itemType) {
    TW_UINT32 field = 0;
    TW_UINT32 bytes = ItemSize(itemType);
    memcpy(&field, stored, bytes < sizeof field ? bytes : sizeof field);
    return field;
}

// The bounds and the step as applications of this source have always read
// them: through a float, which puts a negative bound one unit above
// (fix32.h). The current and default values are given exactly as kept.
TW_UINT32 BoundField(const TW_UINT8* stored, TW_UINT16 itemType) {
    if (itemType != TWTY_FIX32) return RangeField(stored, itemType);
    TW_FIX32 bound;
    memcpy(&bound, stored, sizeof bound);
    return Fix32Word(FloatToFix32(Fix32ToFloat(bound)));
}

TW_UINT16 ReplyValue(const CapabilityRecord& record, TW_CAPABILITY& capability, const TW_UINT8* values,
                     TW_UINT32 count) {
    // The count matters only for arrays; any other record replies with the single item at
    // `values`.
    if (record.valueContainer == TWON_ARRAY) return BuildArray(values, capability, {record.itemType, count});
    return BuildOneValue(values, record.itemType, capability);
}

}  // namespace

TW_UINT16 ReplyGet(const CapabilityRecord& record, TW_CAPABILITY& capability) {
    const TW_UINT32 itemSize = ItemSize(record.itemType);
    switch (record.getContainer) {
        case TWON_ENUMERATION: {
            EnumerationHeader header;
            header.itemType = record.itemType;
            header.numItems = record.allowedCount;
            header.currentIndex = FindItemIndex(record.allowedValues, record.allowedCount, itemSize, record.currentValues);
            header.defaultIndex = FindItemIndex(record.allowedValues, record.allowedCount, itemSize, record.defaultValues);
            return BuildEnumeration(record.allowedValues, capability, header);
        }
        case TWON_RANGE: {
            if (record.allowedCount < 3) break;
            RangeHeader header;
            header.itemType = record.itemType;
            header.minValue = BoundField(record.allowedValues, record.itemType);
            header.maxValue = BoundField(record.allowedValues + itemSize, record.itemType);
            header.stepSize = BoundField(record.allowedValues + 2 * itemSize, record.itemType);
            header.defaultValue = RangeField(record.defaultValues, record.itemType);
            header.currentValue = RangeField(record.currentValues, record.itemType);
            return BuildRange(capability, header);
        }
        case TWON_ARRAY: return BuildArray(record.allowedValues, capability, {record.itemType, record.allowedCount});
        default: break;
    }
    return BuildOneValue(record.currentValues, record.itemType, capability);
}

// Unlike ReplyGet this never sends an enumeration or a range: such a record answers with its bare
// current value.
TW_UINT16 ReplyGetCurrent(const CapabilityRecord& record, TW_CAPABILITY& capability) {
    return ReplyValue(record, capability, record.currentValues, record.currentCount);
}

// Also the answer to MSG_RESET, where the default has just become the current value.
TW_UINT16 ReplyGetDefault(const CapabilityRecord& record, TW_CAPABILITY& capability) {
    return ReplyValue(record, capability, record.defaultValues, record.defaultCount);
}
