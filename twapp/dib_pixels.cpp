/*
 * Reads uncompressed bitmaps of 1 to 32 bits per pixel and hands out their rows as red-green-blue
 * bytes, which the two functions at the end feed to the PNG writer. OpenPacked and OpenFile only
 * locate the header and the pixels; both pass them to Open, which validates the header and
 * prepares either a palette or channel masks for RgbRow. The pixels are not copied, so the
 * caller's memory must stay in place as long as rows are read. Rows may be read only after an open
 * call returned true.
 */
#include "dib_pixels.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bmp_file.h"
#include "png_file.h"

namespace {

constexpr WORD kBmpSignature = 0x4D42;  // "BM"
// Headers from the V2 form on carry the channel masks themselves.
constexpr DWORD kHeaderWithMasks = 52;
constexpr long kMaxBmpFile = 0x7FFFFFFF;

// Returns false in every case, so a caller can record the reason and leave in one statement; error
// may be null.
bool Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

// Gives 5 for 0x03E0 and 32 for an empty mask. SetMasks must not shift by that 32, as shifting a
// 32-bit value so far is undefined.
int LowestBit(uint32_t mask) {
    int shift = 0;
    while (shift < 32 && (mask & (1u << shift)) == 0) ++shift;
    return shift;
}

uint32_t ReadLittleEndian(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    // Starts at the last byte, the most significant one: E0 03 becomes 0x03E0. With at most 4
    // bytes the value fits.
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
    return value;
}


}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error) {
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return Fail(error, "cannot open " + path + " (" + strerror(errno) + ")");
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    // ftell reports failure as -1, which the lower bound catches. An empty file passes and yields
    // an empty vector, which OpenFile then refuses as too short.
    bool ok = size >= 0 && size <= kMaxBmpFile && fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    fclose(file);
    return ok || Fail(error, "cannot read " + path);
}

uint8_t DibPixels::Channel::From(uint32_t value) const {
    if (maximum == 0) return 0;
    // Stretches the channel to 0 to 255, rounding down. With 5 bits the maximum is 31, so 31
    // becomes 255 and 16 becomes 16 * 255 / 31 = 131.
    return static_cast<uint8_t>(((value & mask) >> shift) * 255u / maximum);
}

void DibPixels::SetMasks(uint32_t red, uint32_t green, uint32_t blue) {
    // The order red, green, blue matches the output bytes, because RgbRow uses the same index for
    // both.
    const uint32_t masks[3] = {red, green, blue};
    for (int i = 0; i < 3; ++i) {
        channels_[i].mask = masks[i];
        channels_[i].shift = LowestBit(masks[i]);
        // The largest value of the channel after shifting: 0x03E0 >> 5 = 31. A missing channel
        // gets 0, which makes From return 0 instead of dividing by it.
        channels_[i].maximum = masks[i] == 0 ? 0 : masks[i] >> channels_[i].shift;
    }
}

// Here info covers the header with its masks or palette, and pixels the rows. The members change
// before the last check, so a failed call leaves the object unfit for reading.
bool DibPixels::Open(const uint8_t* info, size_t infoBytes, const uint8_t* pixels, size_t pixelBytes,
                     std::string* error) {
    if (infoBytes < sizeof header_) return Fail(error, "the bitmap is smaller than a bitmap header");
    memcpy(&header_, info, sizeof header_);
    // Serves only as a validity test here: 0 means a header with unusable dimensions, depth or
    // sizes. The pixels actually present are measured further down.
    const size_t packedSize = PackedDibSize(header_);
    const bool uncompressed = header_.biCompression == BI_RGB ||
                              (header_.biCompression == BI_BITFIELDS && header_.biBitCount >= 16);
    // The last condition ensures that the header and the colour table it announces lie within info
    // before the palette pointer is set.
    if (packedSize == 0 || !uncompressed || PackedDibPixelOffset(header_) > infoBytes)
        return Fail(error, "the bitmap header (" + std::to_string(header_.biWidth) + " x " +
                               std::to_string(header_.biHeight) + ", " + std::to_string(header_.biBitCount) +
                               " bits, compression " + std::to_string(header_.biCompression) +
                               ") is not one of an uncompressed bitmap that can be read");
    width_ = static_cast<uint32_t>(header_.biWidth);
    bottomUp_ = header_.biHeight > 0;
    // Unsigned subtraction turns -480 into 480 and also handles the lowest 32-bit value, whose
    // signed negation would overflow.
    height_ = bottomUp_ ? static_cast<uint32_t>(header_.biHeight) : 0u - static_cast<uint32_t>(header_.biHeight);
    stride_ = ((static_cast<size_t>(width_) * header_.biBitCount + 31) / 32) * 4;
    // Counts the whole rows that are present, which avoids a product of stride and height that
    // could overflow.
    if (pixelBytes / stride_ < height_)
        return Fail(error, "the bitmap holds " + std::to_string(pixelBytes) + " bytes of pixels, fewer than its " +
                               std::to_string(width_) + " x " + std::to_string(height_) + " pixels need");
    pixels_ = pixels;
    palette_ = nullptr;
    paletteEntries_ = 0;
    if (header_.biBitCount <= 8) {
        palette_ = info + header_.biSize;
        // A palette may be shorter than the depth allows. RgbRow needs the real count to recognise
        // indexes beyond its end.
        paletteEntries_ = header_.biClrUsed != 0 ? header_.biClrUsed : 1u << header_.biBitCount;
    } else if (header_.biCompression == BI_BITFIELDS) {
        // Longer headers contain the masks as fields of their own from byte 40; a plain 40-byte
        // header is followed by them, which is again byte 40.
        const uint8_t* masks = header_.biSize >= kHeaderWithMasks ? info + sizeof header_ : info + header_.biSize;
        SetMasks(ReadLittleEndian(masks, 4), ReadLittleEndian(masks + 4, 4), ReadLittleEndian(masks + 8, 4));
    } else if (header_.biBitCount == 16) {
        // Without masks, 16-bit pixels have 5 bits per channel and the top bit is unused.
        SetMasks(0x7C00, 0x03E0, 0x001F);
    } else {
        // Applies to 32-bit pixels, whose top byte is ignored. The masks are also set for 24 bits,
        // but RgbRow copies those bytes directly.
        SetMasks(0xFF0000, 0x00FF00, 0x0000FF);
    }
    return true;
}

bool DibPixels::OpenPacked(const void* dib, size_t available, std::string* error) {
    const auto* bytes = static_cast<const uint8_t*>(dib);
    BITMAPINFOHEADER header;
    if (available < sizeof header) return Fail(error, "the bitmap block is smaller than a bitmap header");
    memcpy(&header, bytes, sizeof header);
    const size_t offset = PackedDibPixelOffset(header);
    // Must come before the pointer and the remaining length are formed, since available - offset
    // would wrap around otherwise.
    if (offset > available)
        return Fail(error, "the bitmap block of " + std::to_string(available) + " bytes ends inside its header");
    return Open(bytes, offset, bytes + offset, available - offset, error);
}

bool DibPixels::OpenFile(const void* file, size_t size, std::string* error) {
    const auto* bytes = static_cast<const uint8_t*>(file);
    BITMAPFILEHEADER fileHeader;
    if (size < sizeof fileHeader + sizeof(BITMAPINFOHEADER)) return Fail(error, "the file is too short for a bitmap");
    memcpy(&fileHeader, bytes, sizeof fileHeader);
    if (fileHeader.bfType != kBmpSignature) return Fail(error, "the file is not a bitmap (no \"BM\" at its start)");
    // The lower bound keeps the subtraction for the info size from wrapping. An offset of 20
    // passes here but leaves 6 bytes of info, which Open refuses.
    if (fileHeader.bfOffBits < sizeof fileHeader || fileHeader.bfOffBits > size)
        return Fail(error, "the bitmap's pixel offset " + std::to_string(fileHeader.bfOffBits) +
                               " lies outside the file of " + std::to_string(size) + " bytes");
    const uint8_t* info = bytes + sizeof fileHeader;
    // Taking the pixel position from the file header allows a gap between the colour table and the
    // pixels.
    return Open(info, fileHeader.bfOffBits - sizeof fileHeader, bytes + fileHeader.bfOffBits,
                size - fileHeader.bfOffBits, error);
}

// The row must be below the height, with 0 at the top, and rgb must have room for 3 bytes per
// pixel of the width; neither is checked.
void DibPixels::RgbRow(uint32_t row, uint8_t* rgb) const {
    // In a bottom-up bitmap the top row is stored last, so with a height of 4 row 0 is read from
    // stored row 3.
    const uint8_t* in = pixels_ + (bottomUp_ ? height_ - 1 - row : row) * stride_;
    const uint32_t bits = header_.biBitCount;
    if (bits == 24) {
        for (uint32_t x = 0; x < width_; ++x, in += 3, rgb += 3) {
            rgb[0] = in[2];
            rgb[1] = in[1];
            rgb[2] = in[0];
        }
        return;
    }
    if (bits >= 16) {
        const int bytes = static_cast<int>(bits / 8);
        for (uint32_t x = 0; x < width_; ++x, in += bytes, rgb += 3) {
            const uint32_t value = ReadLittleEndian(in, bytes);
            // Handles 16 and 32 bits alike: the pixel is gathered into one number and each mask
            // picks its channel from it.
            for (int c = 0; c < 3; ++c) rgb[c] = channels_[c].From(value);
        }
        return;
    }
    const uint32_t perByte = 8 / bits;
    const uint32_t indexMask = (1u << bits) - 1;
    for (uint32_t x = 0; x < width_; ++x, rgb += 3) {
        // The leftmost pixel sits in the byte's highest bits.
        const uint32_t shift = bits * (perByte - 1 - x % perByte);
        const uint32_t index = (in[x / perByte] >> shift) & indexMask;
        // Nothing stops pixel data from naming an entry that a short palette lacks; such pixels
        // turn black instead of reading past the table.
        if (index >= paletteEntries_) {
            rgb[0] = rgb[1] = rgb[2] = 0;
            continue;
        }
        const uint8_t* entry = palette_ + 4 * static_cast<size_t>(index);  // blue, green, red, reserved
        rgb[0] = entry[2];
        rgb[1] = entry[1];
        rgb[2] = entry[0];
    }
}

bool WritePackedDibAsPng(const std::string& path, const void* dib, size_t available, std::string* error) {
    DibPixels pixels;
    // A bitmap that cannot be read is refused before the PNG writer is called.
    if (!pixels.OpenPacked(dib, available, error)) return false;
    return WritePngRgb(path, pixels.width(), pixels.height(),
                       [&pixels](uint32_t row, uint8_t* rgb) { pixels.RgbRow(row, rgb); }, error);
}

bool ConvertBmpFileToPng(const std::string& bmpPath, const std::string& pngPath, std::string* error) {
    // Declared ahead of the pixels object, which points into this buffer and needs it until the
    // PNG has been written.
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(bmpPath, bytes, error)) return false;
    DibPixels pixels;
    if (!pixels.OpenFile(bytes.data(), bytes.size(), error)) {
        // Reasons from OpenFile do not name the file, so the path is added here; those from
        // ReadWholeFile already contain it.
        if (error) *error = bmpPath + ": " + *error;
        return false;
    }
    return WritePngRgb(pngPath, pixels.width(), pixels.height(),
                       [&pixels](uint32_t row, uint8_t* rgb) { pixels.RgbRow(row, rgb); }, error);
}
