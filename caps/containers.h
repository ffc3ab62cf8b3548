// The four capability containers: building replies in global memory
// that the application then owns, and reading the one item an application
// sends. Values arrive here in stored form: 16- and 32-bit integers as they
// are, TWTY_FIX32 as its TW_FIX32 (so a value an application sets comes back
// to the last 1/65536), TWTY_FRAME as four floats top, left, right, bottom,
// TWTY_STR32 as a zero-filled 34-byte field.
#pragma once

#include "fix32.h"
#include "records/twain_types.h"

// Bytes of one item of `itemType`, in stored and in container form alike.
constexpr TW_UINT32 ItemSize(TW_UINT16 itemType) {
    switch (itemType) {
        case TWTY_INT8:
        case TWTY_UINT8: return 1;
        case TWTY_INT32:
        case TWTY_UINT32:
        case TWTY_FIX32: return 4;
        case TWTY_FRAME: return 16;
        case TWTY_STR32: return 34;
        default: return 2;
    }
}

// The largest stored item, for buffers that must hold any of them.
constexpr TW_UINT32 kMaxItemSize = 34;

// Stored form of a TWTY_FRAME item.
struct StoredFrame {
    float top;
    float left;
    float right;
    float bottom;
};
static_assert(sizeof(StoredFrame) == 16, "a stored frame is four floats");

// Stored form of a TWTY_STR32 item.
struct StoredStr32 {
    char text[34];
};

struct EnumerationHeader {
    TW_UINT16 itemType;
    TW_UINT32 numItems;
    TW_UINT32 currentIndex;
    TW_UINT32 defaultIndex;
};

struct ArrayHeader {
    TW_UINT16 itemType;
    TW_UINT32 numItems;
};

// The five fields already in container form (Fix32Word for TWTY_FIX32).
struct RangeHeader {
    TW_UINT16 itemType;
    TW_UINT32 minValue;
    TW_UINT32 maxValue;
    TW_UINT32 stepSize;
    TW_UINT32 defaultValue;
    TW_UINT32 currentValue;
};

// Each builder stores the new block in capability.hContainer and answers
// TWCC_SUCCESS, or TWCC_LOWMEMORY with hContainer null when the block could
// not be allocated or locked.
TW_UINT16 BuildOneValue(const void* item, TW_UINT16 itemType, TW_CAPABILITY& capability);
TW_UINT16 BuildEnumeration(const void* items, TW_CAPABILITY& capability, const EnumerationHeader& header);
TW_UINT16 BuildRange(TW_CAPABILITY& capability, const RangeHeader& header);
TW_UINT16 BuildArray(const void* items, TW_CAPABILITY& capability, const ArrayHeader& header);

// Reads the item at offset 2 of the application's block, whatever its
// container kind, into `buffer` in stored form. Nothing is read, and false
// returned, when the handle is null or foreign, the block cannot be locked,
// it is shorter than the item type at its offset 0 needs, that type is above
// TWTY_STR255, or its item would not fit in `bufferSize` bytes.
bool ReadOneValueItem(const TW_CAPABILITY& capability, void* buffer, TW_UINT32 bufferSize);

// Position of the first of `count` items equal to `value` byte for byte, or
// `count` when none is.
TW_UINT32 FindItemIndex(const void* items, TW_UINT32 count, TW_UINT32 itemSize, const void* value);
