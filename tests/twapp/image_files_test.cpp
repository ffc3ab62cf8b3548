// The tool's image files: the PNG writer, read back here (chunks and their
// CRCs computed the plain way, the zlib stream through zlib's inflate, the
// rows; ImageMagick reads them too, in png_decoder_check.sh), the bitmaps of every depth a source may hand over
// converted to PNG, and the names of numbered files.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bmp_file.h"
#include "dib_pixels.h"
#include "image_transfer.h"
#include "png_file.h"

#include <zlib.h>

namespace {

// Test images go in a circle: a generator fills an RgbImage, RowsOf or MakeDib hands its pixels to
// the tool's code, DecodePng turns the PNG bytes back into an RgbImage, and operator== compares
// the two. The generators are pure functions of their arguments, so an image can be made again and
// still be equal. DecodePng and the CRC it checks use none of the tool's writer, so an error in
// the writer cannot cancel itself out. Tests that need a file use names in the temp folder and
// delete what an earlier run may have left where its absence is checked.
struct RgbImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;  // top row first, red-green-blue

    // There is no range check: x < width and y < height must hold. Pixel(0, y) also serves as the
    // start of row y, since rows follow each other without padding; at width 5, row 3 starts at
    // byte 45.
    const uint8_t* Pixel(uint32_t x, uint32_t y) const { return rgb.data() + 3 * (static_cast<size_t>(y) * width + x); }
    // The sizes are compared too because a 2 x 3 and a 3 x 2 image have equally long rgb vectors.
    bool operator==(const RgbImage& other) const {
        return width == other.width && height == other.height && rgb == other.rgb;
    }
};

// Every channel differs from the others and from its neighbours in both
// directions, so rows read upside down or red exchanged with blue never match.
RgbImage Gradient(uint32_t width, uint32_t height) {
    RgbImage image{width, height, std::vector<uint8_t>(3 * static_cast<size_t>(width) * height)};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = image.rgb.data() + 3 * (static_cast<size_t>(y) * width + x);
            // The sums wrap at 256, which keeps the image smooth except for a jump where a channel
            // overflows: blue at (0, 4) is 268, stored as 12.
            p[0] = static_cast<uint8_t>(x * 7 + y * 3 + 1);
            p[1] = static_cast<uint8_t>(x * 3 + y * 11 + 2);
            p[2] = static_cast<uint8_t>(x * 5 + y * 17 + 200);
        }
    return image;
}

// Full-intensity colours placed by column and row: what 1-, 4-, 8- and
// 16-bit bitmaps hold exactly. Pixel (x, y) has colour number
// k = (x + 3y) mod `colours`, whose red, green and blue bits are those of 7 - k.
RgbImage Primaries(uint32_t width, uint32_t height, uint32_t colours) {
    RgbImage image{width, height, std::vector<uint8_t>(3 * static_cast<size_t>(width) * height)};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // With 8 colours, pixel (2, 1) has k = 5 and bits = 2 (binary 010), which is pure
            // green. With 2 colours only 7 (white) and 6 (yellow) occur.
            const uint32_t bits = 7 - (x + 3 * y) % colours;
            uint8_t* p = image.rgb.data() + 3 * (static_cast<size_t>(y) * width + x);
            for (int c = 0; c < 3; ++c) p[c] = (bits >> (2 - c)) & 1 ? 255 : 0;
        }
    return image;
}

// Bytes that no compressor shrinks, the same on every run.
RgbImage Noise(uint32_t width, uint32_t height) {
    RgbImage image{width, height, std::vector<uint8_t>(3 * static_cast<size_t>(width) * height)};
    // The fixed start value makes the runs alike. It must not be zero, because the shifts and
    // exclusive-ors below would then give zero for ever.
    uint32_t state = 2463534242u;
    for (uint8_t& byte : image.rgb) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return image;
}

// Rows are copied from the untouched original into the copy; flipping within one buffer would
// overwrite rows before they were read.
RgbImage UpsideDown(const RgbImage& image) {
    RgbImage flipped = image;
    const size_t row = 3 * static_cast<size_t>(image.width);
    for (uint32_t y = 0; y < image.height; ++y)
        memcpy(flipped.rgb.data() + y * row, image.rgb.data() + (image.height - 1 - y) * row, row);
    return flipped;
}

RgbImage RedBlueExchanged(const RgbImage& image) {
    RgbImage swapped = image;
    for (size_t i = 0; i < swapped.rgb.size(); i += 3) std::swap(swapped.rgb[i], swapped.rgb[i + 2]);
    return swapped;
}

// The returned source keeps a reference, not a copy, so the image must outlive it. Passing a
// temporary, as in RowsOf(Gradient(...)), works only while the source is used within the same full
// expression.
RgbRowSource RowsOf(const RgbImage& image) {
    return [&image](uint32_t row, uint8_t* rgb) {
        memcpy(rgb, image.rgb.data() + 3 * static_cast<size_t>(row) * image.width, 3 * image.width);
    };
}

// The chunks' CRC computed the plain way, bit by bit.
uint32_t ReferenceCrc(const uint8_t* data, size_t size) {
    // The register starts with all bits set and is inverted at the end, so leading zero bytes
    // change the result too. Bits are taken lowest first, which is why the polynomial is the
    // reflected one and the shift goes right.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? 0xEDB88320u : 0);
    }
    return ~crc;
}

uint32_t BigEndian32(const uint8_t* at) {
    // Each byte is widened before its shift; as a plain int, a first byte of 0x80 or more would be
    // shifted into the sign bit. Bytes 00 00 01 2C give 300.
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

// DecodePng adds to idatChunks without clearing it, so each call needs a fresh object. idatBytes
// is the compressed size, with the zlib header and checksum but without the chunks' own framing.
struct DecodedPng {
    RgbImage image;
    size_t idatChunks = 0;
    size_t idatBytes = 0;
};

::testing::AssertionResult DecodePng(const std::vector<uint8_t>& png, DecodedPng* decoded) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || memcmp(png.data(), kSignature, 8) != 0) return ::testing::AssertionFailure() << "signature";
    std::vector<std::string> types;
    std::vector<uint8_t> header, stream;
    size_t at = 8;
    while (at < png.size()) {
        // An empty chunk takes 12 bytes: length, type and CRC of four each. This test must come
        // before the next one, whose subtraction would otherwise wrap below zero.
        if (png.size() - at < 12) return ::testing::AssertionFailure() << "chunk cut short at " << at;
        const uint32_t length = BigEndian32(&png[at]);
        // The length is compared with what remains instead of being added to the position, so a
        // huge length cannot overflow the sum.
        if (png.size() - at - 12 < length) return ::testing::AssertionFailure() << "chunk longer than the file";
        const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
        const uint8_t* data = &png[at + 8];
        // The CRC covers the type and the data but not the length field, hence the start at offset
        // 4 and the size 4 + length.
        if (BigEndian32(data + length) != ReferenceCrc(&png[at + 4], 4 + length))
            return ::testing::AssertionFailure() << "CRC of chunk " << type;
        types.push_back(type);
        if (type == "IHDR") header.assign(data, data + length);
        if (type == "IDAT") {
            // The IDAT chunks together form one zlib stream that may be cut anywhere, so they are
            // joined before anything is inflated.
            stream.insert(stream.end(), data, data + length);
            ++decoded->idatChunks;
        }
        at += 12 + length;
    }
    if (types.size() < 3 || types.front() != "IHDR" || types.back() != "IEND")
        return ::testing::AssertionFailure() << "chunks not IHDR ... IEND";
    if (header.size() != 13) return ::testing::AssertionFailure() << "IHDR of " << header.size() << " bytes";
    RgbImage& image = decoded->image;
    image.width = BigEndian32(&header[0]);
    image.height = BigEndian32(&header[4]);
    if (header[8] != 8 || header[9] != 2 || header[10] != 0 || header[11] != 0 || header[12] != 0)
        return ::testing::AssertionFailure() << "not 8-bit RGB, deflate, no interlace";

    decoded->idatBytes = stream.size();
    // Two header bytes and a four-byte checksum make 6 the minimum. The low four bits 8 mean
    // deflate, bit 0x20 would ask for a preset dictionary, and the two bytes read as one number
    // must divide by 31: 0x789C is 30876 = 31 * 996.
    if (stream.size() < 6 || (stream[0] & 0x0F) != 8 || ((stream[0] << 8) | stream[1]) % 31 != 0 || (stream[1] & 0x20))
        return ::testing::AssertionFailure() << "zlib header";
    // One byte more than the rows need, so that a stream holding more than
    // the image shows as such instead of being cut to fit.
    const size_t expected = (1 + 3 * static_cast<size_t>(image.width)) * image.height;
    std::vector<uint8_t> raw(expected + 1);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    const int rc = uncompress(raw.data(), &rawSize, stream.data(), static_cast<uLong>(stream.size()));
    if (rc != Z_OK) return ::testing::AssertionFailure() << "inflating the image data: zlib error " << rc;
    // After this the size is what was really inflated. A stream with one byte too many fills the
    // spare byte and fails the size test below; a longer one has already ended in a zlib error.
    raw.resize(rawSize);

    const size_t rowBytes = 1 + 3 * static_cast<size_t>(image.width);
    if (raw.size() != rowBytes * image.height)
        return ::testing::AssertionFailure() << raw.size() << " bytes of rows for " << image.width << " x "
                                             << image.height;
    image.rgb.assign(3 * static_cast<size_t>(image.width) * image.height, 0);
    const size_t stride = 3 * static_cast<size_t>(image.width);
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t filter = raw[y * rowBytes];
        const uint8_t* in = &raw[y * rowBytes + 1];
        uint8_t* out = image.rgb.data() + y * stride;
        // Filters predict from decoded bytes, not from filtered ones, so rows have to be restored
        // from the top down and `up` points into the output.
        const uint8_t* up = y > 0 ? out - stride : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            // a is the same channel of the pixel to the left (three bytes back), b the byte above
            // and c the one above a. Neighbours outside the image count as zero.
            const int a = i >= 3 ? out[i - 3] : 0, b = up ? up[i] : 0, c = up && i >= 3 ? up[i - 3] : 0;
            int predicted = 0;
            switch (filter) {
                case 0: break;
                case 1: predicted = a; break;
                case 2: predicted = b; break;
                case 3: predicted = (a + b) / 2; break;
                case 4: {
                    // Paeth picks the neighbour nearest to a + b - c, and ties go to a, then b.
                    // For a = 10, b = 20, c = 12 the estimate is 18, the distances are 8, 2 and 6,
                    // and b is taken.
                    const int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
                    predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    break;
                }
                default: return ::testing::AssertionFailure() << "row " << y << " has filter " << int{filter};
            }
            // The sum is meant to wrap modulo 256: a stored 250 with prediction 10 gives 4.
            out[i] = static_cast<uint8_t>(in[i] + predicted);
        }
    }
    return ::testing::AssertionSuccess();
}

std::string TempPath(const char* name) {
    char path[MAX_PATH];
    // GetTempPathA ends its result with a backslash, so the name can be appended directly.
    GetTempPathA(sizeof path, path);
    return std::string(path) + name;
}

// A file that cannot be read comes back empty, which DecodePng then reports as a bad signature.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, nullptr)) bytes.clear();
    return bytes;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Small images, odd widths, and rows longer than the writer's 64 KiB IDAT
// chunks.
struct PngSizeCase {
    const char* name;
    uint32_t width, height;
};

// GoogleTest finds this by argument type and shows the case's name instead of the raw bytes of the
// struct.
void PrintTo(const PngSizeCase& c, std::ostream* out) { *out << c.name; }

// Its cases run in the suite Sizes/PngEncoding, so the plain TESTs named PngEncoding below can do
// without this fixture.
class PngEncoding : public ::testing::TestWithParam<PngSizeCase> {};

TEST_P(PngEncoding, DecodesToTheSamePixels) {
    const PngSizeCase& c = GetParam();
    // The list keeps both images alive for the whole loop, which the references held by RowsOf
    // need.
    for (const RgbImage& image : {Gradient(c.width, c.height), Noise(c.width, c.height)}) {
        DecodedPng decoded;
        ASSERT_TRUE(DecodePng(EncodePngRgb(c.width, c.height, RowsOf(image)), &decoded));
        EXPECT_TRUE(decoded.image == image);
    }
}

// A row of 30000 pixels takes 90001 bytes with its filter byte, so a single row crosses the
// 65536-byte chunk limit.
const PngSizeCase kPngSizes[] = {
    {"OnePixel", 1, 1},
    {"OddWidth", 3, 2},
    {"TallAndNarrow", 1, 3000},
    {"RowLongerThanAChunk", 30000, 2},
    {"CameraFrame", 1278, 960},
};

INSTANTIATE_TEST_SUITE_P(Sizes, PngEncoding, ::testing::ValuesIn(kPngSizes),
                         [](const ::testing::TestParamInfo<PngSizeCase>& info) { return info.param.name; });

// What a compressor is for: the smooth colour changes of a camera image take
// a fraction of their pixels' size, and data that does not compress still
// fits, cut into chunks.
TEST(PngEncoding, CompressesSmoothImagesAndSplitsLongStreams) {
    const uint32_t width = 640, height = 480;
    const size_t rawBytes = (1 + 3 * static_cast<size_t>(width)) * height;
    DecodedPng smooth;
    ASSERT_TRUE(DecodePng(EncodePngRgb(width, height, RowsOf(Gradient(width, height))), &smooth));
    EXPECT_LT(smooth.idatBytes, rawBytes / 4);
    DecodedPng noise;
    ASSERT_TRUE(DecodePng(EncodePngRgb(width, height, RowsOf(Noise(width, height))), &noise));
    // The rows take 1921 * 480 = 922080 bytes and the division gives 14, so at least 15 chunks are
    // required.
    EXPECT_GT(noise.idatChunks, rawBytes / (64 * 1024));
}

TEST(PngEncoding, TopRowComesFirstInRedGreenBlue) {
    const RgbImage image = Gradient(5, 4);
    // The comparison below tells these apart only because the image does.
    ASSERT_FALSE(UpsideDown(image) == image);
    ASSERT_FALSE(RedBlueExchanged(image) == image);
    DecodedPng decoded;
    ASSERT_TRUE(DecodePng(EncodePngRgb(5, 4, RowsOf(image)), &decoded));
    EXPECT_FALSE(decoded.image == UpsideDown(image));
    EXPECT_FALSE(decoded.image == RedBlueExchanged(image));
    // By Gradient's formulas, red at (0, 0) is 1, blue there is 200, and red at (0, 3) is 3 * 3 +
    // 1 = 10. These fixed numbers hold the order down without relying on the helper images.
    EXPECT_EQ(decoded.image.Pixel(0, 0)[0], 1);    // red of the top-left pixel
    EXPECT_EQ(decoded.image.Pixel(0, 0)[2], 200);  // blue
    EXPECT_EQ(decoded.image.Pixel(0, 3)[0], 10);   // red of the bottom-left pixel
}

// Zero width is tried on the encoder and zero height on the file writer; the writer must also give
// a reason and create nothing.
TEST(PngEncoding, ImageWithoutPixelsGivesNoFile) {
    EXPECT_TRUE(EncodePngRgb(0, 5, [](uint32_t, uint8_t*) {}).empty());
    const std::string path = TempPath("image-files-empty.png");
    DeleteFileA(path.c_str());
    std::string error;
    EXPECT_FALSE(WritePngRgb(path, 5, 0, [](uint32_t, uint8_t*) {}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(FileExists(path));
}

TEST(PngExtension, IsRecognisedInAnyCase) {
    // Only the end of the path counts, so the dot in dir.bmp does not matter, and a name that is
    // nothing but .png is accepted.
    for (const char* name : {"a.png", "A.PNG", "dir.bmp\\x.Png", ".png"}) EXPECT_TRUE(HasPngExtension(name)) << name;
    for (const char* name : {"a.bmp", "png", "a.png.bmp", "apng", "a.pn"}) EXPECT_FALSE(HasPngExtension(name)) << name;
}

// The bitmaps a source may hand over, built here from the image they hold.
struct DibForm {
    // The name becomes both the test's suffix and part of a temp file's name, so it has to be
    // unique and alphanumeric.
    const char* name;
    WORD bitCount;
    DWORD compression;
    bool topDown;
};

void PutLittleEndian(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

RgbImage ImageFor(const DibForm& form, uint32_t width, uint32_t height) {
    // At 16 bits or fewer a gradient would lose its low bits and never compare equal. Channels of
    // 0 or 255 survive, and one bit per pixel can tell only two colours apart.
    if (form.bitCount <= 16) return Primaries(width, height, form.bitCount == 1 ? 2 : 8);
    return Gradient(width, height);
}

std::vector<uint8_t> MakeDib(const RgbImage& image, const DibForm& form) {
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = static_cast<LONG>(image.width);
    // A negative height is how a bitmap header says that the top row comes first.
    header.biHeight = form.topDown ? -static_cast<LONG>(image.height) : static_cast<LONG>(image.height);
    header.biPlanes = 1;
    header.biBitCount = form.bitCount;
    header.biCompression = form.compression;
    std::vector<uint8_t> table;
    // The table has 8 entries even where 4 or 8 bits could index 16 or 256, so a reader must use
    // biClrUsed to find where the pixels begin.
    if (form.bitCount <= 8) {
        // Entry k holds colour 7 - k (as in Primaries), blue-green-red-reserved.
        header.biClrUsed = form.bitCount == 1 ? 2 : 8;
        for (uint32_t k = 0; k < header.biClrUsed; ++k) {
            const uint32_t bits = 7 - k;
            table.insert(table.end(), {uint8_t(bits & 1 ? 255 : 0), uint8_t(bits & 2 ? 255 : 0),
                                       uint8_t(bits & 4 ? 255 : 0), 0});
        }
    } else if (form.compression == BI_BITFIELDS) {  // 5-6-5
        for (uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu}) {
            table.resize(table.size() + 4);
            PutLittleEndian(&table[table.size() - 4], mask, 4);
        }
    }
    // Rows are rounded up to whole 32-bit words. At 13 columns, 1 bit gives 4 bytes, 4 bits give
    // 8, and 24 bits give 40 for 39 bytes of pixels.
    const size_t stride = ((static_cast<size_t>(image.width) * form.bitCount + 31) / 32) * 4;
    std::vector<uint8_t> pixels(stride * image.height, 0);
    for (uint32_t y = 0; y < image.height; ++y) {
        uint8_t* row = pixels.data() + (form.topDown ? y : image.height - 1 - y) * stride;
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = image.Pixel(x, y);
            // This undoes Primaries: yellow has bits 6, so its index is 1, and table entry 1 is
            // yellow again. The true-colour depths do not use it.
            const uint32_t index = 7 - ((p[0] ? 4u : 0u) | (p[1] ? 2u : 0u) | (p[2] ? 1u : 0u));
            switch (form.bitCount) {
                // The leftmost pixel sits in the highest bit: x = 9 goes to byte 1, shifted by 6.
                // The index must be 0 or 1 here, which the two colours from ImageFor ensure.
                case 1: row[x / 8] |= static_cast<uint8_t>(index << (7 - x % 8)); break;
                case 4: row[x / 2] |= static_cast<uint8_t>(index << (x % 2 ? 0 : 4)); break;
                case 8: row[x] = static_cast<uint8_t>(index); break;
                case 16:
                    // White becomes 0xFFFF with the masks and 0x7FFF without them, where each
                    // channel has five bits and the top bit stays clear.
                    PutLittleEndian(row + 2 * x,
                                    form.compression == BI_BITFIELDS
                                        ? (p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3
                                        : (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | p[2] >> 3,
                                    2);
                    break;
                case 24:
                    row[3 * x] = p[2];
                    row[3 * x + 1] = p[1];
                    row[3 * x + 2] = p[0];
                    break;
                case 32: PutLittleEndian(row + 4 * x, uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2], 4); break;
            }
        }
    }
    std::vector<uint8_t> dib(sizeof header + table.size() + pixels.size());
    memcpy(dib.data(), &header, sizeof header);
    if (!table.empty()) memcpy(dib.data() + sizeof header, table.data(), table.size());
    memcpy(dib.data() + sizeof header + table.size(), pixels.data(), pixels.size());
    return dib;
}

void PrintTo(const DibForm& form, std::ostream* out) { *out << form.name; }

class DibToPng : public ::testing::TestWithParam<DibForm> {};

// 13 columns: rows of 1 and 4 bits end inside a byte, and every depth but 32 is padded.
TEST_P(DibToPng, WritesThePixelsTheBitmapHolds) {
    const RgbImage image = ImageFor(GetParam(), 13, 5);
    const std::vector<uint8_t> dib = MakeDib(image, GetParam());
    const std::string path = TempPath((std::string("image-files-") + GetParam().name + ".png").c_str());
    std::string error;
    ASSERT_TRUE(WritePackedDibAsPng(path, dib.data(), dib.size(), &error)) << error;
    DecodedPng decoded;
    ASSERT_TRUE(DecodePng(ReadFile(path), &decoded));
    EXPECT_TRUE(decoded.image == image);
    DeleteFileA(path.c_str());
}

const DibForm kDibForms[] = {
    {"Bgr24BottomUp", 24, BI_RGB, false}, {"Bgr24TopDown", 24, BI_RGB, true},
    {"Xrgb32", 32, BI_RGB, false},        {"Rgb555", 16, BI_RGB, false},
    {"Rgb565Masks", 16, BI_BITFIELDS, true}, {"Palette8", 8, BI_RGB, false},
    {"Palette4", 4, BI_RGB, false},       {"Palette1", 1, BI_RGB, true},
};

INSTANTIATE_TEST_SUITE_P(Forms, DibToPng, ::testing::ValuesIn(kDibForms),
                         [](const ::testing::TestParamInfo<DibForm>& info) { return info.param.name; });

TEST(DibToPng, BitmapsThatCannotBeReadLeaveNoFile) {
    const RgbImage image = Gradient(4, 3);
    // The pixels are laid out as plain 8-bit rows; only the header claims run-length coding, and
    // that alone has to cause the refusal.
    std::vector<uint8_t> compressed = MakeDib(image, {"Rle", 8, BI_RLE8, false});
    std::vector<uint8_t> shortOfPixels = MakeDib(image, {"Short", 24, BI_RGB, false});
    // Four 24-bit pixels fill 12 bytes without padding, so the byte removed belongs to a pixel and
    // is not filler.
    shortOfPixels.pop_back();
    const std::string path = TempPath("image-files-refused.png");
    for (const std::vector<uint8_t>* dib : {&compressed, &shortOfPixels}) {
        DeleteFileA(path.c_str());
        std::string error;
        EXPECT_FALSE(WritePackedDibAsPng(path, dib->data(), dib->size(), &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(FileExists(path));
    }
}

// A .bmp file may keep its pixels apart from the headers; bfOffBits says where.
TEST(BmpFileToPng, ReadsThePixelsWhereTheFileHeaderSays) {
    const RgbImage image = Gradient(6, 4);
    const std::vector<uint8_t> dib = MakeDib(image, {"Bgr24", 24, BI_RGB, false});
    const uint32_t gap = 10;
    BITMAPFILEHEADER fileHeader = {};
    fileHeader.bfType = 0x4D42;
    // The pixels start at 14 + 40 + 10 = 64. The gap keeps the filler 0xEE, so a reader that took
    // the pixels right after the header would get a different image.
    fileHeader.bfOffBits = sizeof fileHeader + sizeof(BITMAPINFOHEADER) + gap;
    fileHeader.bfSize = static_cast<DWORD>(sizeof fileHeader + dib.size() + gap);
    std::vector<uint8_t> file(fileHeader.bfSize, 0xEE);
    memcpy(file.data(), &fileHeader, sizeof fileHeader);
    memcpy(file.data() + sizeof fileHeader, dib.data(), sizeof(BITMAPINFOHEADER));
    memcpy(file.data() + fileHeader.bfOffBits, dib.data() + sizeof(BITMAPINFOHEADER),
           dib.size() - sizeof(BITMAPINFOHEADER));
    const std::string bmpPath = TempPath("image-files-gap.bmp");
    const std::string pngPath = TempPath("image-files-gap.png");
    FILE* out = fopen(bmpPath.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fwrite(file.data(), 1, file.size(), out);
    // Closing flushes the bytes to disk before the converter opens the file by name.
    fclose(out);
    std::string error;
    ASSERT_TRUE(ConvertBmpFileToPng(bmpPath, pngPath, &error)) << error;
    DecodedPng decoded;
    ASSERT_TRUE(DecodePng(ReadFile(pngPath), &decoded));
    EXPECT_TRUE(decoded.image == image);

    file[0] = 'X';  // no longer a bitmap
    out = fopen(bmpPath.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fwrite(file.data(), 1, file.size(), out);
    fclose(out);
    EXPECT_FALSE(ConvertBmpFileToPng(bmpPath, pngPath, &error));
    // The message must contain the path of the bitmap, so that the user can tell which of the two
    // files was at fault.
    EXPECT_NE(error.find(bmpPath), std::string::npos) << error;
    DeleteFileA(bmpPath.c_str());
    DeleteFileA(pngPath.c_str());
}

// The memory transfer's image, assembled from strips, as PNG.
TEST(BmpImageFile, WritesPngWithTheRowsItWasGiven) {
    const RgbImage image = Gradient(7, 3);
    BmpImage assembled(7, 3);
    // Each call passes one full row of 7 pixels from column 0, the top row first.
    for (uint32_t y = 0; y < 3; ++y) assembled.PutRgbRow(y, 0, image.Pixel(0, y), 7);
    const std::string path = TempPath("image-files-assembled.png");
    std::string error;
    ASSERT_TRUE(assembled.WritePng(path, &error)) << error;
    DecodedPng decoded;
    ASSERT_TRUE(DecodePng(ReadFile(path), &decoded));
    EXPECT_TRUE(decoded.image == image);
    DeleteFileA(path.c_str());
}

TEST(NumberedImagePath, PutsTheNumberBeforeTheExtension) {
    // Only the last dot of the last path part starts an extension. Dots in folder names and a
    // leading dot do not count, so the number then goes at the end, and the extension keeps its
    // case.
    const struct {
        const char* path;
        const char* numbered;
    } cases[] = {
        {"capture.bmp", "capture-2.bmp"},
        {"C:\\shots.d\\img.PNG", "C:\\shots.d\\img-2.PNG"},
        {"out.d/capture", "out.d/capture-2"},
        {"out/.hidden", "out/.hidden-2"},
        {"a.b.png", "a.b-2.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberedImagePath(c.path, 2), c.numbered);
}
}  // namespace
