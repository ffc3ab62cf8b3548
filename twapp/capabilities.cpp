/*
 * Exchanges capability values with the data source and turns its replies into text. A query lets
 * the source pick the container, decodes the returned block into a CapabilityReply, and frees it;
 * CurrentNumber and FormatReply then work on that reply alone. Decoding reads fields at fixed byte
 * offsets and checks each against the real block size, so a wrong item count leads to a refusal
 * and not to a read past the end. Setting a value goes the other way, with a block allocated and
 * freed here.
 */
#include "capabilities.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "twain_names.h"

namespace {

constexpr TW_UINT16 kAnyContainer = 0xFFFF;
// These sizes follow the containers' packed layout: a 2-byte item type, then 4-byte fields. An
// enumeration has three such fields before its items, 2 + 3 * 4 = 14, and a range has five in all,
// 2 + 5 * 4 = 22.
constexpr size_t kOneValueHeader = 2;
constexpr size_t kArrayHeader = 6;
constexpr size_t kEnumerationHeader = 14;
constexpr size_t kRangeSize = 22;

// Returns 0 for an unknown type, which the callers use as the sign that an item cannot be read.
size_t ItemSize(TW_UINT16 itemType) {
    switch (itemType) {
        case TWTY_INT8:
        case TWTY_UINT8: return 1;
        case TWTY_INT16:
        case TWTY_UINT16:
        case TWTY_BOOL: return 2;
        case TWTY_INT32:
        case TWTY_UINT32:
        case TWTY_FIX32: return 4;
        case TWTY_FRAME: return sizeof(TW_FRAME);
        case TWTY_STR32: return sizeof(TW_STR32);
        case TWTY_STR64: return sizeof(TW_STR64);
        case TWTY_STR128: return sizeof(TW_STR128);
        case TWTY_STR255: return sizeof(TW_STR255);
        default: return 0;
    }
}

// Copies instead of casting the pointer, because fields behind the 2-byte item type, such as a
// 32-bit count at offset 2, need not be aligned.
template <typename T>
T Read(const unsigned char* at) {
    T value;
    memcpy(&value, at, sizeof value);
    return value;
}

std::string FormatFix32(const unsigned char* at) {
    const TW_FIX32 fix = Read<TW_FIX32>(at);
    char text[32];
    // The fraction is unsigned and always adds to the whole part, so -1.5 is stored as Whole -2
    // and Frac 32768: -2 + 0.5.
    snprintf(text, sizeof text, "%g", fix.Whole + fix.Frac / 65536.0);
    return text;
}

// Does no bounds check of its own: the caller must have made sure that a full item of this type
// lies at the address.
std::string FormatItem(TW_UINT16 itemType, const unsigned char* at) {
    switch (itemType) {
        case TWTY_INT8: return std::to_string(Read<TW_INT8>(at));
        case TWTY_UINT8: return std::to_string(Read<TW_UINT8>(at));
        case TWTY_INT16: return std::to_string(Read<TW_INT16>(at));
        case TWTY_UINT16: return std::to_string(Read<TW_UINT16>(at));
        case TWTY_BOOL: return Read<TW_BOOL>(at) ? "TRUE" : "FALSE";
        case TWTY_INT32: return std::to_string(Read<TW_INT32>(at));
        case TWTY_UINT32: return std::to_string(Read<TW_UINT32>(at));
        case TWTY_FIX32: return FormatFix32(at);
        case TWTY_FRAME:
            // A frame is four consecutive FIX32 values of 4 bytes each.
            return "(" + FormatFix32(at) + ", " + FormatFix32(at + 4) + ", " + FormatFix32(at + 8) + ", " +
                   FormatFix32(at + 12) + ")";
        default: {
            const size_t size = ItemSize(itemType);
            // Text ends at the first zero byte or at the end of its field, so an unterminated
            // string does not run into the next item.
            size_t length = 0;
            while (length < size && at[length] != 0) ++length;
            return "\"" + std::string(reinterpret_cast<const char*>(at), length) + "\"";
        }
    }
}

// A range carries every value in a 32-bit field, whatever the item type.
std::string FormatRangeValue(TW_UINT16 itemType, const unsigned char* at) {
    // Frames and strings do not fit the 4-byte field. They and unknown types become a question
    // mark, which CurrentNumber later refuses as a number.
    if (ItemSize(itemType) == 0 || ItemSize(itemType) > 4) return "?";
    unsigned char widened[4];
    // In little-endian order a narrow item occupies the first bytes of the field: 2C 01 00 00 read
    // as TWTY_UINT16 gives 300.
    memcpy(widened, at, 4);
    return FormatItem(itemType, widened);
}

bool DecodeList(const unsigned char* items, size_t available, TW_UINT32 count, TW_UINT16 itemType,
                CapabilityReply& reply) {
    const size_t size = ItemSize(itemType);
    // Dividing avoids the overflow that count * size could have with a huge count. Five bytes hold
    // 5 / 2 = 2 items of 16 bits, so a count of 3 is refused.
    if (size == 0 || count > available / size) return false;
    for (TW_UINT32 i = 0; i < count; ++i) reply.items.push_back(FormatItem(itemType, items + i * size));
    return true;
}

}  // namespace

bool DecodeContainer(TW_UINT16 conType, const void* block, size_t blockSize, CapabilityReply& reply) {
    const auto* bytes = static_cast<const unsigned char*>(block);
    // Clears what an earlier call left, since the list items are appended. After a failure the
    // reply may still be partly filled.
    reply = CapabilityReply{};
    reply.container = conType;
    if (blockSize < 2) return false;
    reply.itemType = Read<TW_UINT16>(bytes);
    const size_t size = ItemSize(reply.itemType);
    switch (conType) {
        case TWON_ONEVALUE: {
            // The value field is at least 4 bytes wide even for smaller types, so a TWTY_UINT16
            // needs a block of 6 bytes.
            const size_t needed = kOneValueHeader + (size < 4 ? 4 : size);
            if (size == 0 || blockSize < needed) return false;
            reply.items.push_back(FormatItem(reply.itemType, bytes + kOneValueHeader));
            return true;
        }
        case TWON_ARRAY:
            if (blockSize < kArrayHeader) return false;
            return DecodeList(bytes + kArrayHeader, blockSize - kArrayHeader, Read<TW_UINT32>(bytes + 2),
                              reply.itemType, reply);
        case TWON_ENUMERATION:
            if (blockSize < kEnumerationHeader) return false;
            // The indexes are taken over unchecked; CurrentNumber compares the current one with
            // the number of items before using it.
            reply.currentIndex = Read<TW_UINT32>(bytes + 6);
            reply.defaultIndex = Read<TW_UINT32>(bytes + 10);
            return DecodeList(bytes + kEnumerationHeader, blockSize - kEnumerationHeader,
                              Read<TW_UINT32>(bytes + 2), reply.itemType, reply);
        case TWON_RANGE:
            if (blockSize < kRangeSize) return false;
            // Visits offsets 2, 6, 10, 14 and 18, which gives the five items in the order that
            // CurrentNumber and FormatReply rely on.
            for (size_t offset = 2; offset < kRangeSize; offset += 4)
                reply.items.push_back(FormatRangeValue(reply.itemType, bytes + offset));
            return true;
        default: return false;
    }
}

bool SetOneValue(DsmSession& session, TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 value) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(TW_ONEVALUE));
    if (block == nullptr) return false;
    auto* oneValue = static_cast<TW_ONEVALUE*>(GlobalLock(block));
    if (oneValue == nullptr) {
        GlobalFree(block);
        return false;
    }
    oneValue->ItemType = itemType;
    oneValue->Item = value;
    // Movable memory has to be locked to be written; the lock is released before the handle is
    // passed on.
    GlobalUnlock(block);
    TW_CAPABILITY capability = {cap, TWON_ONEVALUE, block};
    // Only TWRC_SUCCESS counts as set; any other code, TWRC_CHECKSTATUS included, gives false.
    const bool ok = session.Source(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability) == TWRC_SUCCESS;
    // The block stays this side's property, so it is freed whether or not the source accepted the
    // value.
    GlobalFree(block);
    return ok;
}

bool GetCapability(DsmSession& session, TW_UINT16 cap, TW_UINT16 msg, CapabilityReply& reply) {
    TW_CAPABILITY capability = {cap, kAnyContainer, nullptr};
    if (session.Source(DG_CONTROL, DAT_CAPABILITY, msg, &capability) != TWRC_SUCCESS) return false;
    const std::string triplet = "DG_CONTROL / DAT_CAPABILITY / " + MessageName(msg) + " of " + CapabilityName(cap);
    if (capability.hContainer == nullptr) {
        session.SetError(triplet + ": TWRC_SUCCESS without a container");
        return false;
    }
    bool ok = false;
    // The size comes from the memory manager, not from the container's own fields, and so can
    // serve to check them.
    const size_t blockSize = GlobalSize(capability.hContainer);
    if (const void* block = GlobalLock(capability.hContainer)) {
        ok = DecodeContainer(capability.ConType, block, blockSize, reply);
        GlobalUnlock(capability.hContainer);
    }
    // Ownership came with the successful reply, so the block is freed even when it could not be
    // locked or decoded.
    GlobalFree(capability.hContainer);
    if (!ok)
        session.SetError(triplet + ": TWRC_SUCCESS with a container that cannot be read (" +
                         ContainerName(capability.ConType) + ", " + std::to_string(blockSize) + " bytes)");
    return ok;
}

// Arrays have no current item and give false. In a range the current value is the fifth item,
// index 4.
bool CurrentNumber(const CapabilityReply& reply, long& value) {
    size_t index = 0;
    if (reply.container == TWON_ENUMERATION) index = reply.currentIndex;
    else if (reply.container == TWON_RANGE) index = 4;
    else if (reply.container != TWON_ONEVALUE) return false;
    if (index >= reply.items.size()) return false;
    char* end = nullptr;
    value = strtol(reply.items[index].c_str(), &end, 10);
    // The whole text must be a number: "300" passes, while "1.5" and "TRUE" stop early and fail.
    // The output may have been written even then.
    return end != reply.items[index].c_str() && *end == '\0';
}

std::string FormatReply(const CapabilityReply& reply) {
    std::string text = ContainerName(reply.container) + " " + ItemTypeName(reply.itemType);
    auto join = [&](size_t from) {
        std::string list;
        for (size_t i = from; i < reply.items.size(); ++i) list += (i > from ? ", " : "") + reply.items[i];
        return list;
    };
    switch (reply.container) {
        case TWON_ENUMERATION:
            text += " current " + std::to_string(reply.currentIndex) + " default " +
                    std::to_string(reply.defaultIndex) + " of [" + join(0) + "]";
            break;
        case TWON_RANGE:
            // A range reply whose decoding failed may hold no items; the check keeps the indexing
            // below within bounds.
            if (reply.items.size() == 5)
                text += " " + reply.items[0] + " to " + reply.items[1] + " step " + reply.items[2] + " default " +
                        reply.items[3] + " current " + reply.items[4];
            break;
        default: text += " [" + join(0) + "]"; break;
    }
    return text;
}
