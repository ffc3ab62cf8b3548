// Writing images as .bmp files: a packed device-independent bitmap as the
// native transfer hands it over, or 24-bit rows collected from memory transfers.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// Bytes of a packed DIB (header, colour table or masks, pixels) that the
// header describes, or 0 when the header is not one a .bmp file can carry.
size_t PackedDibSize(const BITMAPINFOHEADER& header);
// Offset of the pixels within a packed DIB.
size_t PackedDibPixelOffset(const BITMAPINFOHEADER& header);

// Writes a packed DIB of `available` bytes with a file header in front.
bool WritePackedDib(const std::string& path, const void* dib, size_t available, std::string* error);

// A 24-bit image assembled row by row in the .bmp layout (bottom row first,
// blue-green-red, rows padded to four bytes).
class BmpImage {
public:
    BmpImage(uint32_t width, uint32_t height);
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    // Places `columns` red-green-blue pixels of image row `row` (0 at the top)
    // starting at column `x`; pixels that fall outside the image are dropped.
    void PutRgbRow(uint32_t row, uint32_t x, const uint8_t* rgb, uint32_t columns);
    bool Write(const std::string& path, std::string* error) const;
    // The same image as a 24-bit PNG file.
    bool WritePng(const std::string& path, std::string* error) const;

private:
    uint32_t width_;
    uint32_t height_;
    size_t stride_;
    std::vector<uint8_t> pixels_;
};
