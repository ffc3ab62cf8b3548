/*
 * Names frame sizes, fills test blocks and computes bitmap row lengths.
 */
#include "bench_frames.h"

std::string SizeName(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

std::vector<uint8_t> TouchedBlock(size_t size, uint8_t seed) {
    std::vector<uint8_t> block(size);
    for (size_t i = 0; i < size; ++i) block[i] = static_cast<uint8_t>(i * 131 + seed);
    return block;
}

// Rounds up to whole 32-bit words: width 1278 has 3834 pixel bytes and gives 3836.
size_t DibStride(int width) { return ((static_cast<size_t>(width) * 24 + 31) / 32) * 4; }
