#include "pixel_copy.h"

#include "fill_frame.h"

#include <cstring>

void CopyFrameRows(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride) {
    const size_t rowBytes = 3 * static_cast<size_t>(width);
    if (rowBytes == dstStride) {
        memcpy(dst, frame, rowBytes * static_cast<size_t>(height));
        return;
    }
    for (int row = 0; row < height; ++row) memcpy(dst + row * dstStride, frame + row * rowBytes, rowBytes);
}

void CopyFrameTopDownRgb(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride) {
    const size_t rowBytes = 3 * static_cast<size_t>(width);
    for (int row = 0; row < height; ++row) {
        const uint8_t* s = frame + (static_cast<size_t>(height) - 1 - row) * rowBytes;
        uint8_t* d = dst + row * dstStride;
        for (int x = 0; x < width; ++x, s += 3, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
}

void WriteFrame(const uint8_t* frame, int width, int height, const FrameDest& dest) {
    if (dest.order == FrameOrder::TopDownRgb)
        CopyFrameTopDownRgb(frame, width, height, dest.address, dest.rowStride);
    else
        CopyFrameRows(frame, width, height, dest.address, dest.rowStride);
}
