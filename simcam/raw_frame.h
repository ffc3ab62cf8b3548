// Paints the test pattern (test_pattern.h) into an 8-bit Bayer frame, the
// raw data the simulated sensor delivers: red and green in even rows, green
// and blue in odd rows, red in the top-left corner.
#pragma once

#include <cstddef>
#include <cstdint>

// Rows of bars laid out once per frame width and exposure, so that a frame is
// mostly row copies. Owns no memory: the caller provides a buffer of
// RawPainterBytes(largest width) bytes.
struct RawPainter {
    uint8_t* rows = nullptr;
    int capacityWidth = 0;
    int width = -1;
    int exposure = -1;
    uint8_t levels[256] = {};
};

size_t RawPainterBytes(int largestWidth);
void InitRawPainter(RawPainter* painter, uint8_t* buffer, int largestWidth);

// Writes width x height bytes of frame `sequence` at `exposure` percent of
// full brightness. Returns false (and writes nothing) when the width exceeds
// the painter's capacity.
bool PaintRawFrame(RawPainter* painter, uint8_t* raw, int width, int height, uint32_t sequence, int exposure);
