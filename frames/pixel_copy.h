// The pixel moves of the image transfers. The frame buffer holds packed
// blue-green-red rows, bottom row first.
#pragma once

#include <cstddef>
#include <cstdint>

// How a copy writes its destination: through the caches, or around them
// with streaming stores, which pay only once the destination would not stay
// in the largest cache anyway.
enum class PixelStores { Cached, Streaming };
// The stores the reordering below uses for a destination of `bytes`.
PixelStores StoresForDestination(size_t bytes);

// Rows in the frame's own order into a destination whose rows are `dstStride`
// bytes apart (a bottom-up bitmap, always a new block: plain stores); padding
// bytes are left as they are.
void CopyFrameRows(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride);
void CopyFrameRowsWith(PixelStores stores, const uint8_t* frame, int width, int height, uint8_t* dst,
                       size_t dstStride);

// Rows top row first and pixels red-green-blue, in one pass, at about the
// speed of a plain copy, in the fastest of the forms below that the
// processor has.
void CopyFrameTopDownRgb(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride);
void CopyFrameTopDownRgbWith(PixelStores stores, const uint8_t* frame, int width, int height, uint8_t* dst,
                             size_t dstStride);

// The reordering's forms by the instructions they need, fastest first.
enum class ReorderForm {
    Avx512Vbmi,  // byte permutes across 64 bytes: 64 pixels in three stores
    Ssse3,       // byte shuffles within 16 bytes
    Sse2,        // masks and byte shifts
    Words,       // 32-bit words, no vector instructions
};
bool ProcessorHas(ReorderForm form);
// One form by name; where the processor lacks it, the fastest it has of those after it.
void CopyFrameTopDownRgbAs(ReorderForm form, PixelStores stores, const uint8_t* frame, int width, int height,
                           uint8_t* dst, size_t dstStride);
// The reordering without SSE2, as on a processor that lacks it.
void CopyFrameTopDownRgbScalar(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride);
