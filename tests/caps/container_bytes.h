// What the application side of the tests does with containers: builds the
// blocks it sends, copies the blocks the source hands over and frees them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "records/twain_types.h"

using Bytes = std::vector<uint8_t>;

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Little-endian 16-bit items, one after the other.
inline Bytes Le16(std::initializer_list<uint16_t> values) {
    Bytes bytes;
    for (uint16_t v : values) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    return bytes;
}

inline Bytes Le32(uint32_t v) {
    return Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                 static_cast<uint8_t>(v >> 24)};
}

// A TW_FIX32 on the wire: Whole, then Frac.
inline Bytes Fix(int16_t whole, uint16_t frac) { return Le16({static_cast<uint16_t>(whole), frac}); }

inline uint32_t FixWord(int16_t whole, uint16_t frac) {
    return static_cast<uint16_t>(whole) | (static_cast<uint32_t>(frac) << 16);
}

// A TW_FRAME on the wire: Left, Top, Right, Bottom.
inline Bytes Frame(const Bytes& left, const Bytes& top, const Bytes& right, const Bytes& bottom) {
    return Concat({left, top, right, bottom});
}

// A 34-byte TW_STR32 field, zero-filled behind the text.
inline Bytes Str32(const char* text) {
    Bytes bytes(34, 0);
    memcpy(bytes.data(), text, strlen(text));
    return bytes;
}

inline uint16_t U16At(const Bytes& b, size_t at) { return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8)); }
inline uint32_t U32At(const Bytes& b, size_t at) {
    return U16At(b, at) | (static_cast<uint32_t>(U16At(b, at + 2)) << 16);
}
inline Bytes Slice(const Bytes& b, size_t at, size_t count) {
    if (at + count > b.size()) return Bytes();
    return Bytes(b.begin() + at, b.begin() + at + count);
}

// Copies the whole block (GlobalSize bytes) and frees it; empty for no block.
inline Bytes TakeBlock(HGLOBAL handle) {
    Bytes copy;
    if (handle == nullptr) return copy;
    const SIZE_T size = GlobalSize(handle);
    const void* data = GlobalLock(handle);
    if (data != nullptr) {
        copy.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        GlobalUnlock(handle);
    }
    GlobalFree(handle);
    return copy;
}

// Takes the reply container out of the capability, as the application does.
inline Bytes TakeReply(TW_CAPABILITY& capability) {
    const HGLOBAL handle = capability.hContainer;
    capability.hContainer = nullptr;
    return TakeBlock(handle);
}

// A movable block holding `bytes`, as an application allocates one.
inline HGLOBAL MakeBlock(const Bytes& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (block == nullptr) return nullptr;
    void* data = GlobalLock(block);
    if (!bytes.empty()) memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// A one-value block: item type, then the item, padded to the 4-byte Item field.
inline Bytes OneValueBytes(TW_UINT16 itemType, const Bytes& item) {
    Bytes bytes = Concat({Le16({itemType}), item});
    while (bytes.size() < 6) bytes.push_back(0);
    return bytes;
}
