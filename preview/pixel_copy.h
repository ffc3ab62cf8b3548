// The pixel moves of the image transfers. The frame buffer holds packed
// blue-green-red rows, bottom row first.
#pragma once

#include <cstddef>
#include <cstdint>

// Rows in the frame's own order into a destination whose rows are `dstStride`
// bytes apart (a bottom-up bitmap); padding bytes are left as they are.
void CopyFrameRows(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride);

// Rows top row first and pixels red-green-blue, in one pass, at about the
// speed of a plain copy (SSE2 where the processor has it).
void CopyFrameTopDownRgb(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride);
// The same without SSE2, as on a processor that lacks it.
void CopyFrameTopDownRgbScalar(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride);
