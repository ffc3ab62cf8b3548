// The pixels of a device-independent bitmap read as red-green-blue rows, top
// row first, whatever depth and row order the bitmap has, so that any
// uncompressed bitmap a source hands over can be written as a PNG file.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The whole of a file of at most 2 GiB into `bytes`.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error);

class DibPixels {
public:
    // A packed DIB of `available` bytes: header, colour table or masks, pixels.
    bool OpenPacked(const void* dib, size_t available, std::string* error);
    // A .bmp file of `size` bytes in memory, pixels where its file header says.
    bool OpenFile(const void* file, size_t size, std::string* error);

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    // Image row `row` (0 at the top) as `width()` red-green-blue pixels.
    void RgbRow(uint32_t row, uint8_t* rgb) const;

private:
    struct Channel {
        uint32_t mask = 0;
        int shift = 0;
        uint32_t maximum = 0;  // the mask's value range, 0 for an empty mask
        uint8_t From(uint32_t value) const;
    };

    // `info` is the header with `infoBytes` readable after it, colour table
    // or masks included; `pixels` holds `pixelBytes`.
    bool Open(const uint8_t* info, size_t infoBytes, const uint8_t* pixels, size_t pixelBytes, std::string* error);
    void SetMasks(uint32_t red, uint32_t green, uint32_t blue);

    BITMAPINFOHEADER header_ = {};
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    bool bottomUp_ = true;
    size_t stride_ = 0;
    const uint8_t* palette_ = nullptr;  // RGBQUAD entries
    uint32_t paletteEntries_ = 0;
    Channel channels_[3];  // red, green, blue of 16- and 32-bit pixels
    const uint8_t* pixels_ = nullptr;
};

// Writes a packed DIB as a 24-bit PNG file.
bool WritePackedDibAsPng(const std::string& path, const void* dib, size_t available, std::string* error);
// Reads the .bmp file at `bmpPath` and writes it as a 24-bit PNG file at `pngPath`.
bool ConvertBmpFileToPng(const std::string& bmpPath, const std::string& pngPath, std::string* error);
