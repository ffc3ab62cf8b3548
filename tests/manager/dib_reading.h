// An image as a transfer handed it over, and the reading of the two bitmap
// forms the source writes: a packed bitmap in a global block and a .bmp file.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "simcam/test_pattern.h"

struct DeliveredImage {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    size_t rowStride = 0;
    test_pattern::Layout layout = test_pattern::Layout::BgrBottomUp;

    test_pattern::Reading Read() const;
    // Whether every byte after the pixels of each row is zero.
    bool PaddingIsZero() const;
};

// Bytes per row of a 24-bit bitmap: three per pixel, rounded up to four.
size_t BitmapRowStride(int width);

// A packed bitmap of `size` bytes: a 40-byte header (one plane, 24 bits,
// BI_RGB, positive height, biSizeImage of row stride × height) followed at
// once by the pixels, all within the block. Its pixels go to `image`.
::testing::AssertionResult ReadPackedDib(const uint8_t* block, size_t size, DeliveredImage* image);

// A .bmp file: "BM", bfSize the file's size, the pixels at offset 54 up to
// the end of the file, and a packed bitmap as above after the file header.
::testing::AssertionResult ReadBmpFile(const std::string& path, DeliveredImage* image);
