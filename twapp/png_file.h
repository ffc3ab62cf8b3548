// PNG files of 24-bit colour images, compressed with zlib's deflate (linked
// statically, so the tool still needs no DLL beside it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Fills `rgb` with row `row` (0 at the top) as `width` red-green-blue pixels.
using RgbRowSource = std::function<void(uint32_t row, uint8_t* rgb)>;

// True when `path` ends in ".png", in any case.
bool HasPngExtension(const std::string& path);

// The whole file in memory; empty for an image without pixels or one too
// large for a PNG of this kind.
std::vector<uint8_t> EncodePngRgb(uint32_t width, uint32_t height, const RgbRowSource& rowAt);

// Writes the file row by row, holding one row and one chunk of compressed
// data at a time.
bool WritePngRgb(const std::string& path, uint32_t width, uint32_t height, const RgbRowSource& rowAt,
                 std::string* error);
