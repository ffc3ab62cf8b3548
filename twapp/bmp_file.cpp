/*
 * Builds .bmp files from two sources: a packed bitmap in memory, written behind a file header, and
 * an image collected in a buffer that already has the file's row layout. PackedDibSize is the gate
 * for the first: it turns an untrusted header into a byte count, or 0, and nothing is written
 * unless that count fits the block. Both routes take their offsets from FileHeader and end in
 * WriteAll. The buffered image can also go to the PNG writer, which undoes the row and colour
 * order.
 */
#include "bmp_file.h"

#include <cstring>

#include "png_file.h"

namespace {

constexpr WORD kBmpSignature = 0x4D42;  // "BM"
constexpr uint64_t kMaxFileSize = 0x7FFFFFFF;

// Rounds a row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes of which the last is padding.
size_t RowStride(uint64_t width, uint64_t bitCount) { return static_cast<size_t>(((width * bitCount + 31) / 32) * 4); }

size_t ColourTableBytes(const BITMAPINFOHEADER& header) {
    size_t entries = header.biClrUsed;
    // A count of zero means a full palette for indexed formats, so 8 bits give 256 entries and
    // 1024 bytes. Deeper formats have a table only if biClrUsed says so.
    if (entries == 0 && header.biBitCount <= 8) entries = size_t{1} << header.biBitCount;
    size_t bytes = entries * sizeof(RGBQUAD);
    // Three channel masks follow a plain 40-byte header.
    if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER)) bytes += 3 * sizeof(DWORD);
    return bytes;
}

// Writes two pieces back to back, replacing an existing file. A failure part way leaves the
// incomplete file on disk; error may be null.
bool WriteAll(const std::string& path, const void* first, size_t firstSize, const void* second, size_t secondSize,
              std::string* error) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (error) *error = "cannot create " + path + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    DWORD written = 0;
    // WriteFile can succeed with fewer bytes than asked for, so the count is compared too.
    bool ok = WriteFile(file, first, static_cast<DWORD>(firstSize), &written, nullptr) && written == firstSize;
    ok = ok && WriteFile(file, second, static_cast<DWORD>(secondSize), &written, nullptr) && written == secondSize;
    // CloseHandle stands first so that the handle is closed even after a failed write.
    ok = CloseHandle(file) && ok;
    if (!ok && error) *error = "cannot write " + path + " (error " + std::to_string(GetLastError()) + ")";
    return ok;
}

// Both arguments are measured from the info header, while the file counts from its own start. A
// 24-bit image with a 40-byte header therefore gets bfOffBits 14 + 40 = 54.
BITMAPFILEHEADER FileHeader(size_t dibSize, size_t pixelOffset) {
    BITMAPFILEHEADER header = {};
    header.bfType = kBmpSignature;
    header.bfSize = static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + dibSize);
    header.bfOffBits = static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + pixelOffset);
    return header;
}

}  // namespace

size_t PackedDibPixelOffset(const BITMAPINFOHEADER& header) { return header.biSize + ColourTableBytes(header); }

// For 5 x 2 pixels of 24 bits with biSizeImage 0, the result is 40 + 2 * 16 = 72.
size_t PackedDibSize(const BITMAPINFOHEADER& header) {
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biWidth <= 0 ||
        header.biHeight == 0 || header.biClrUsed > 256)
        return 0;
    switch (header.biBitCount) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: return 0;
    }
    uint64_t pixels = header.biSizeImage;
    if (header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS) {
        // Negative heights mark top-down bitmaps. Widening before the negation keeps the lowest
        // 32-bit value from overflowing.
        const uint64_t height = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
        const uint64_t needed = RowStride(static_cast<uint64_t>(header.biWidth), header.biBitCount) * height;
        // Uncompressed bitmaps may leave biSizeImage at 0; a stated size may exceed the need but
        // not fall short of it. Compressed ones must state it, as it cannot be computed.
        if (pixels == 0) pixels = needed;
        if (pixels < needed) return 0;
    } else if (pixels == 0) {
        return 0;
    }
    const uint64_t total = PackedDibPixelOffset(header) + pixels;
    return total > kMaxFileSize ? 0 : static_cast<size_t>(total);
}

bool WritePackedDib(const std::string& path, const void* dib, size_t available, std::string* error) {
    BITMAPINFOHEADER header;
    if (available < sizeof header) {
        if (error) *error = "the bitmap block is smaller than a bitmap header";
        return false;
    }
    memcpy(&header, dib, sizeof header);
    const size_t size = PackedDibSize(header);
    // A block larger than its bitmap is accepted, and only the described bytes are written.
    if (size == 0 || size > available) {
        if (error)
            *error = "the bitmap header does not describe the block (" + std::to_string(header.biWidth) + " x " +
                     std::to_string(header.biHeight) + ", " + std::to_string(header.biBitCount) + " bits, " +
                     std::to_string(available) + " bytes)";
        return false;
    }
    const BITMAPFILEHEADER fileHeader = FileHeader(size, PackedDibPixelOffset(header));
    return WriteAll(path, &fileHeader, sizeof fileHeader, dib, size, error);
}

// The stride must be initialised before the buffer that uses it. Zero filling leaves rows that are
// never delivered black and the padding bytes defined.
BmpImage::BmpImage(uint32_t width, uint32_t height)
    : width_(width), height_(height), stride_(RowStride(width, 24)), pixels_(stride_ * height, 0) {}

void BmpImage::PutRgbRow(uint32_t row, uint32_t x, const uint8_t* rgb, uint32_t columns) {
    if (row >= height_ || x >= width_) return;
    // The subtraction cannot wrap because x is already known to be below the width.
    if (columns > width_ - x) columns = width_ - x;
    // Row 0 goes last in the buffer: with a height of 4 it lands in stored row 3.
    uint8_t* out = pixels_.data() + (height_ - 1 - row) * stride_ + 3 * static_cast<size_t>(x);
    for (uint32_t i = 0; i < columns; ++i, rgb += 3, out += 3) {
        out[0] = rgb[2];
        out[1] = rgb[1];
        out[2] = rgb[0];
    }
}

bool BmpImage::Write(const std::string& path, std::string* error) const {
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = static_cast<LONG>(width_);
    // A positive height declares the bottom-up order that PutRgbRow stores.
    header.biHeight = static_cast<LONG>(height_);
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(pixels_.size());
    // File header and info header go out as one piece, the pixels as the second.
    uint8_t headers[sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)];
    const BITMAPFILEHEADER fileHeader = FileHeader(sizeof header + pixels_.size(), sizeof header);
    memcpy(headers, &fileHeader, sizeof fileHeader);
    memcpy(headers + sizeof fileHeader, &header, sizeof header);
    return WriteAll(path, headers, sizeof headers, pixels_.data(), pixels_.size(), error);
}

bool BmpImage::WritePng(const std::string& path, std::string* error) const {
    return WritePngRgb(path, width_, height_,
                       [this](uint32_t row, uint8_t* rgb) {
                           // Mirrors PutRgbRow, so row 0 is again the top one; the padding is left
                           // behind because only width_ pixels are copied.
                           const uint8_t* in = pixels_.data() + (height_ - 1 - row) * stride_;
                           for (uint32_t x = 0; x < width_; ++x, in += 3, rgb += 3) {
                               rgb[0] = in[2];
                               rgb[1] = in[1];
                               rgb[2] = in[0];
                           }
                       },
                       error);
}
