// The frame sizes source_bench measures, and the blocks it fills for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FrameSize {
    int width;
    int height;
    int frameRate;  // of the stand-in while it streams that size
};

inline constexpr FrameSize kSizes[] = {{1280, 960, 60}, {2592, 1944, 30}, {5472, 3648, 10}};

std::string SizeName(int width, int height);

// A block of `size` bytes every page of which has been written.
std::vector<uint8_t> TouchedBlock(size_t size, uint8_t seed);

// Bytes per row of a 24-bit bitmap.
size_t DibStride(int width);
