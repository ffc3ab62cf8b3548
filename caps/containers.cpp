#include "containers.h"

#include <windows.h>

#include <cstddef>
#include <cstring>

#include "records/application_memory.h"

namespace {

constexpr SIZE_T kOneValueItemOffset = offsetof(TW_ONEVALUE, Item);
constexpr SIZE_T kArrayItemsOffset = offsetof(TW_ARRAY, ItemList);
constexpr SIZE_T kEnumerationItemsOffset = offsetof(TW_ENUMERATION, ItemList);
constexpr SIZE_T kMaxStringChars = 32;

// At most 32 characters, the rest of the 34-byte field zero.
void CopyShortString(TW_UINT8* out, const TW_UINT8* in) {
    const size_t length = strnlen(reinterpret_cast<const char*>(in), kMaxStringChars);
    memcpy(out, in, length);
    memset(out + length, 0, ItemSize(TWTY_STR32) - length);
}

// The container orders a frame Left, Top, Right, Bottom; the store keeps top first.
// Items sit at any offset of a list, so they are copied, never addressed in place.
void EncodeFrame(const TW_UINT8* stored, TW_UINT8* out) {
    StoredFrame frame;
    memcpy(&frame, stored, sizeof frame);
    TW_FRAME item;
    item.Left = FloatToFix32(frame.left);
    item.Top = FloatToFix32(frame.top);
    item.Right = FloatToFix32(frame.right);
    item.Bottom = FloatToFix32(frame.bottom);
    memcpy(out, &item, sizeof item);
}

void DecodeFrame(const TW_UINT8* in, TW_UINT8* stored) {
    TW_FRAME item;
    memcpy(&item, in, sizeof item);
    StoredFrame frame;
    frame.left = Fix32ToFloat(item.Left);
    frame.top = Fix32ToFloat(item.Top);
    frame.right = Fix32ToFloat(item.Right);
    frame.bottom = Fix32ToFloat(item.Bottom);
    memcpy(stored, &frame, sizeof frame);
}

// One item of a list (enumeration or array) from stored into container form.
void EncodeListItem(const TW_UINT8* stored, TW_UINT16 itemType, TW_UINT8* out) {
    switch (itemType) {
        case TWTY_FRAME: EncodeFrame(stored, out); break;
        case TWTY_STR32: CopyShortString(out, stored); break;
        default: memcpy(out, stored, ItemSize(itemType)); break;
    }
}

void DecodeItem(const TW_UINT8* in, TW_UINT16 itemType, TW_UINT8* stored) {
    switch (itemType) {
        case TWTY_FRAME: DecodeFrame(in, stored); break;
        case TWTY_STR32: CopyShortString(stored, in); break;
        default: memcpy(stored, in, ItemSize(itemType)); break;
    }
}

// Block size of a list container, or 0 when the count cannot be represented.
SIZE_T ListBlockBytes(SIZE_T headerBytes, TW_UINT32 itemSize, TW_UINT32 numItems) {
    const SIZE_T limit = static_cast<SIZE_T>(-1) - headerBytes - 1;
    if (numItems != 0 && itemSize > limit / numItems) return 0;
    // One byte beyond the items, as the source has always allocated.
    return static_cast<SIZE_T>(itemSize) * numItems + headerBytes + 1;
}

// Allocates the reply block, hands it to the capability and returns it
// locked and zeroed; null when memory is short, with nothing handed over.
TW_UINT8* BeginReply(TW_CAPABILITY& capability, TW_UINT16 kind, SIZE_T bytes) {
    capability.hContainer = nullptr;
    if (bytes == 0) return nullptr;
    HGLOBAL block = AllocateApplicationBlock(bytes);
    if (block == nullptr) return nullptr;
    capability.hContainer = block;
    capability.ConType = kind;
    auto* data = static_cast<TW_UINT8*>(GlobalLock(block));
    if (data == nullptr) {
        // A failed reply hands nothing over, so the block is still ours to free.
        GlobalFree(block);
        capability.hContainer = nullptr;
        return nullptr;
    }
    return data;
}

TW_UINT16 EndReply(const TW_CAPABILITY& capability) {
    GlobalUnlock(capability.hContainer);
    return TWCC_SUCCESS;
}

}  // namespace

TW_UINT16 BuildOneValue(const void* item, TW_UINT16 itemType, TW_CAPABILITY& capability) {
    const TW_UINT32 itemSize = ItemSize(itemType);
    // The whole record and a whole item after its Item field, as the source has always allocated.
    TW_UINT8* data = BeginReply(capability, TWON_ONEVALUE, sizeof(TW_ONEVALUE) + itemSize);
    if (data == nullptr) return TWCC_LOWMEMORY;
    reinterpret_cast<TW_ONEVALUE*>(data)->ItemType = itemType;
    const auto* stored = static_cast<const TW_UINT8*>(item);
    // Items narrower than the 4-byte Item field are zero-extended by the zeroed block.
    if (itemType == TWTY_STR32)
        memcpy(data + kOneValueItemOffset, stored, itemSize);
    else
        EncodeListItem(stored, itemType, data + kOneValueItemOffset);
    return EndReply(capability);
}

TW_UINT16 BuildEnumeration(const void* items, TW_CAPABILITY& capability, const EnumerationHeader& header) {
    const TW_UINT32 itemSize = ItemSize(header.itemType);
    TW_UINT8* data = BeginReply(capability, TWON_ENUMERATION,
                                ListBlockBytes(kEnumerationItemsOffset, itemSize, header.numItems));
    if (data == nullptr) return TWCC_LOWMEMORY;
    auto* reply = reinterpret_cast<TW_ENUMERATION*>(data);
    reply->ItemType = header.itemType;
    reply->NumItems = header.numItems;
    reply->CurrentIndex = header.currentIndex;
    reply->DefaultIndex = header.defaultIndex;
    const auto* stored = static_cast<const TW_UINT8*>(items);
    for (TW_UINT32 i = 0; i < header.numItems; ++i)
        EncodeListItem(stored + i * itemSize, header.itemType, data + kEnumerationItemsOffset + i * itemSize);
    return EndReply(capability);
}

TW_UINT16 BuildRange(TW_CAPABILITY& capability, const RangeHeader& header) {
    TW_UINT8* data = BeginReply(capability, TWON_RANGE, sizeof(TW_RANGE));
    if (data == nullptr) return TWCC_LOWMEMORY;
    auto* reply = reinterpret_cast<TW_RANGE*>(data);
    reply->ItemType = header.itemType;
    reply->MinValue = header.minValue;
    reply->MaxValue = header.maxValue;
    reply->StepSize = header.stepSize;
    reply->DefaultValue = header.defaultValue;
    reply->CurrentValue = header.currentValue;
    return EndReply(capability);
}

TW_UINT16 BuildArray(const void* items, TW_CAPABILITY& capability, const ArrayHeader& header) {
    const TW_UINT32 itemSize = ItemSize(header.itemType);
    TW_UINT8* data =
        BeginReply(capability, TWON_ARRAY, ListBlockBytes(kArrayItemsOffset, itemSize, header.numItems));
    if (data == nullptr) return TWCC_LOWMEMORY;
    auto* reply = reinterpret_cast<TW_ARRAY*>(data);
    reply->ItemType = header.itemType;
    reply->NumItems = header.numItems;
    const auto* stored = static_cast<const TW_UINT8*>(items);
    for (TW_UINT32 i = 0; i < header.numItems; ++i)
        EncodeListItem(stored + i * itemSize, header.itemType, data + kArrayItemsOffset + i * itemSize);
    return EndReply(capability);
}

bool ReadOneValueItem(const TW_CAPABILITY& capability, void* buffer, TW_UINT32 bufferSize) {
    HGLOBAL block = capability.hContainer;
    if (block == nullptr) return false;
    const auto* data = static_cast<const TW_UINT8*>(GlobalLock(block));
    if (data == nullptr) return false;
    // The application's block is read only as far as GlobalSize says it goes.
    const SIZE_T blockBytes = GlobalSize(block);
    bool read = false;
    if (blockBytes >= kOneValueItemOffset) {
        const TW_UINT16 itemType = reinterpret_cast<const TW_ONEVALUE*>(data)->ItemType;
        const TW_UINT32 itemSize = ItemSize(itemType);
        if (itemType <= TWTY_STR255 && itemSize <= bufferSize && blockBytes - kOneValueItemOffset >= itemSize) {
            DecodeItem(data + kOneValueItemOffset, itemType, static_cast<TW_UINT8*>(buffer));
            read = true;
        }
    }
    GlobalUnlock(block);
    return read;
}

TW_UINT32 FindItemIndex(const void* items, TW_UINT32 count, TW_UINT32 itemSize, const void* value) {
    const auto* item = static_cast<const TW_UINT8*>(items);
    for (TW_UINT32 i = 0; i < count; ++i, item += itemSize)
        if (memcmp(item, value, itemSize) == 0) return i;
    return count;
}
