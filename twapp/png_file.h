// PNG files of 24-bit colour images without a compressor: the image data is a
// zlib stream of stored (uncompressed) deflate blocks, so the file is about as
// large as the pixels, and nothing beyond the checksums has to be computed.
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

// Writes the file row by row, holding one deflate block at a time.
bool WritePngRgb(const std::string& path, uint32_t width, uint32_t height, const RgbRowSource& rowAt,
                 std::string* error);
