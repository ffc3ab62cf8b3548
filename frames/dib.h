// A packed device-independent bitmap: the header, then bottom-up blue-green-red
// rows padded to four bytes. Written by hand so the native build needs no GDI.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 2)
struct DibInfoHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};

struct DibFileHeader {
    uint16_t bfType;
    uint32_t bfSize;
    uint16_t bfReserved1;
    uint16_t bfReserved2;
    uint32_t bfOffBits;
};
#pragma pack(pop)

static_assert(sizeof(DibInfoHeader) == 40, "BITMAPINFOHEADER");
static_assert(sizeof(DibFileHeader) == 14, "BITMAPFILEHEADER");

// Bytes per row of a 24-bit bitmap.
inline size_t DibRowStride(int width) { return ((static_cast<size_t>(width) * 24 + 31) / 32) * 4; }

// The largest pixel area a bitmap of this source may take: keeps every size
// computation within 32 bits.
constexpr size_t kMaxDibImageBytes = 0x7FFF0000u;

// The pixel bytes of a width × height bitmap, or 0 when the size is not usable.
inline size_t DibImageBytes(int width, int height) {
    if (width <= 0 || height <= 0 || width > 0x10000 || height > 0x10000) return 0;
    const size_t bytes = DibRowStride(width) * static_cast<size_t>(height);
    return bytes > kMaxDibImageBytes ? 0 : bytes;
}

inline DibInfoHeader MakeDibInfoHeader(int width, int height) {
    DibInfoHeader header = {};
    header.biSize = sizeof(DibInfoHeader);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = 0;  // BI_RGB
    header.biSizeImage = static_cast<uint32_t>(DibRowStride(width) * static_cast<size_t>(height));
    return header;
}
