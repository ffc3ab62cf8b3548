/*
 * Checks a 24-bit bitmap strictly against its own headers and copies its pixel rows, padding
 * included, into a DeliveredImage. The file form verifies the file header and hands the rest to
 * the block form, so both go through the same bitmap checks. The block form writes to the image
 * only after its last check has passed. The image can then be read as a test pattern or have its
 * row padding examined.
 */
#include "dib_reading.h"

#include <windows.h>

#include <cstring>

#include "dib_pixels.h"

namespace {

constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint16_t kBitmapFileType = 0x4D42;  // "BM"

}  // namespace

test_pattern::Reading DeliveredImage::Read() const {
    return test_pattern::Read(pixels.data(), width, height, static_cast<int>(rowStride), layout);
}

// At width 5 a row has 15 pixel bytes in a stride of 16, so byte 15 of each row is examined. At
// width 4 the stride is 12 and there is no padding, which counts as zero.
bool DeliveredImage::PaddingIsZero() const {
    const size_t rowBytes = 3 * static_cast<size_t>(width);
    for (int row = 0; row < height; ++row)
        for (size_t at = rowBytes; at < rowStride; ++at)
            if (pixels[static_cast<size_t>(row) * rowStride + at] != 0) return false;
    return true;
}

// Width 5 is 120 bits: (120 + 31) / 32 gives 4 units of four bytes, so 16 bytes. Width 4 is 96
// bits and gives exactly 12.
size_t BitmapRowStride(int width) { return ((static_cast<size_t>(width) * 24 + 31) / 32) * 4; }

::testing::AssertionResult ReadPackedDib(const uint8_t* block, size_t size, DeliveredImage* image) {
    if (block == nullptr || size < kInfoHeaderBytes)
        return ::testing::AssertionFailure() << "a block of " << size << " bytes holds no bitmap header";
    BITMAPINFOHEADER info;
    // Copied out because a byte pointer need not be aligned for the header structure.
    memcpy(&info, block, sizeof info);
    if (info.biSize != kInfoHeaderBytes) return ::testing::AssertionFailure() << "biSize " << info.biSize;
    if (info.biWidth <= 0 || info.biHeight <= 0)
        return ::testing::AssertionFailure() << "size " << info.biWidth << " x " << info.biHeight
                                             << " (a bottom-up bitmap has a positive height)";
    if (info.biPlanes != 1 || info.biBitCount != 24 || info.biCompression != BI_RGB)
        return ::testing::AssertionFailure() << "planes " << info.biPlanes << ", " << info.biBitCount
                                             << " bits, compression " << info.biCompression;
    // Width and height are known to be positive here, so converting them to size_t cannot turn a
    // negative number into a huge one.
    const size_t stride = BitmapRowStride(info.biWidth);
    const size_t imageBytes = stride * static_cast<size_t>(info.biHeight);
    if (info.biSizeImage != imageBytes)
        return ::testing::AssertionFailure() << "biSizeImage " << info.biSizeImage << " for " << info.biHeight
                                             << " rows of " << stride << " bytes";
    // Only a shortage is refused: a global block may be larger than the size that was asked for
    // when it was allocated.
    if (size < kInfoHeaderBytes + imageBytes)
        return ::testing::AssertionFailure() << "a block of " << size << " bytes for a header and "
                                             << imageBytes << " bytes of pixels";
    image->width = info.biWidth;
    image->height = info.biHeight;
    image->rowStride = stride;
    image->layout = test_pattern::Layout::BgrBottomUp;
    image->pixels.assign(block + kInfoHeaderBytes, block + kInfoHeaderBytes + imageBytes);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ReadBmpFile(const std::string& path, DeliveredImage* image) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, &error)) return ::testing::AssertionFailure() << error;
    if (bytes.size() < kFileHeaderBytes)
        return ::testing::AssertionFailure() << path << " has " << bytes.size() << " bytes, no file header";
    BITMAPFILEHEADER header;
    memcpy(&header, bytes.data(), sizeof header);
    if (header.bfType != kBitmapFileType)
        return ::testing::AssertionFailure() << path << " does not start with \"BM\"";
    if (header.bfSize != bytes.size())
        return ::testing::AssertionFailure() << "bfSize " << header.bfSize << " for a file of " << bytes.size()
                                             << " bytes";
    if (header.bfOffBits != kFileHeaderBytes + kInfoHeaderBytes)
        return ::testing::AssertionFailure() << "bfOffBits " << header.bfOffBits;
    ::testing::AssertionResult bitmap = ReadPackedDib(bytes.data() + kFileHeaderBytes, bytes.size() - kFileHeaderBytes, image);
    // Too few bytes were refused above, so a difference here means surplus bytes after the pixels.
    // The image has already been filled by then, although the result is a failure.
    if (bitmap && bytes.size() != header.bfOffBits + image->pixels.size())
        return ::testing::AssertionFailure() << bytes.size() - header.bfOffBits << " bytes after the headers for "
                                             << image->pixels.size() << " bytes of pixels";
    return bitmap;
}
