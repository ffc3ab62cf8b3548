// The application side's reading of what a source hands over: capability
// containers and packed bitmaps, including records that do not add up.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bmp_file.h"
#include "capabilities.h"

namespace {

// Assembles capability containers and bitmap headers byte by byte and hands them to the
// application's decoders, sound ones next to ones whose sizes or types do not fit. Containers run
// through a table that gives either the expected item texts or a refusal. For packed bitmaps a
// computed size of 0 is the refusal, and the writer must then leave no file behind. The last test
// writes a real file to the temporary folder and compares what it reads back.
std::vector<uint8_t> Block(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> block;
    for (const auto& part : parts) block.insert(block.end(), part.begin(), part.end());
    return block;
}

// Low byte first, as the records lie in memory: 0x8000 becomes 00 80.
std::vector<uint8_t> U16(uint16_t value) { return {uint8_t(value), uint8_t(value >> 8)}; }
std::vector<uint8_t> U32(uint32_t value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

struct ContainerCase {
    const char* name;
    TW_UINT16 conType;
    std::vector<uint8_t> block;
    bool readable;
    std::vector<std::string> items;
    TW_UINT32 currentIndex;
};

class ContainerDecoding : public ::testing::TestWithParam<ContainerCase> {};

TEST_P(ContainerDecoding, ReadsItemsOrRefusesTheBlock) {
    const ContainerCase& c = GetParam();
    CapabilityReply reply;
    // The block's real size goes along, which is what lets the decoder notice a count larger than
    // the data.
    ASSERT_EQ(DecodeContainer(c.conType, c.block.data(), c.block.size(), reply), c.readable);
    if (!c.readable) return;
    EXPECT_EQ(reply.items, c.items);
    EXPECT_EQ(reply.currentIndex, c.currentIndex);
}

// A FIX32 is a signed whole part followed by a fraction in 65536ths: -2 and 0x8000 give -2 + 0.5 =
// -1.5. In RangeFix32 the low word 0xFC18 is the whole part, -1000. The enumeration holds its
// type, 3 items, current index 2 and default index 0, then the items; its extra last byte must not
// make it unreadable. A count of 0x40000000 over two bytes of data has to be refused before
// anything is read or reserved for it.
const ContainerCase kContainers[] = {
    {"OneValueFix32", TWON_ONEVALUE, Block({U16(TWTY_FIX32), U16(static_cast<uint16_t>(-2)), U16(0x8000)}), true,
     {"-1.5"}, 0},
    {"OneValueBool", TWON_ONEVALUE, Block({U16(TWTY_BOOL), U32(1)}), true, {"TRUE"}, 0},
    {"OneValueStr32", TWON_ONEVALUE, Block({U16(TWTY_STR32), std::vector<uint8_t>{'O', 'K'}, std::vector<uint8_t>(32)}),
     true, {"\"OK\""}, 0},
    {"OneValueShort", TWON_ONEVALUE, Block({U16(TWTY_UINT16), U16(5)}), false, {}, 0},
    {"Enumeration", TWON_ENUMERATION,
     Block({U16(TWTY_UINT16), U32(3), U32(2), U32(0), U16(0), U16(1), U16(2), std::vector<uint8_t>{0}}), true,
     {"0", "1", "2"}, 2},
    {"EnumerationCountBeyondBlock", TWON_ENUMERATION,
     Block({U16(TWTY_UINT16), U32(0x40000000), U32(0), U32(0), U16(7)}), false, {}, 0},
    {"ArrayInt16", TWON_ARRAY, Block({U16(TWTY_INT16), U32(2), U16(static_cast<uint16_t>(-1)), U16(25)}), true,
     {"-1", "25"}, 0},
    {"RangeFix32", TWON_RANGE,
     Block({U16(TWTY_FIX32), U32(0xFC18u), U32(1000), U32(1000), U32(0), U32(0)}), true,
     {"-1000", "1000", "1000", "0", "0"}, 0},
    {"RangeShort", TWON_RANGE, Block({U16(TWTY_UINT32), U32(0), U32(1)}), false, {}, 0},
    {"UnknownItemType", TWON_ONEVALUE, Block({U16(0x77), U32(1)}), false, {}, 0},
    {"UnknownContainer", 0x0009, Block({U16(TWTY_UINT16), U32(1)}), false, {}, 0},
};

INSTANTIATE_TEST_SUITE_P(Containers, ContainerDecoding, ::testing::ValuesIn(kContainers),
                         [](const ::testing::TestParamInfo<ContainerCase>& info) { return info.param.name; });

// biSizeImage and biClrUsed stay zero, which an uncompressed bitmap may have: the sizes then
// follow from the dimensions and depth.
BITMAPINFOHEADER Header(LONG width, LONG height, WORD bitCount) {
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bitCount;
    header.biCompression = BI_RGB;
    return header;
}

TEST(PackedDib, SizeCoversHeaderPaletteAndPaddedRows) {
    EXPECT_EQ(PackedDibSize(Header(3, 2, 24)), 40u + 2 * 12);         // rows of 9 bytes padded to 12
    EXPECT_EQ(PackedDibSize(Header(3, -2, 24)), 40u + 2 * 12);        // top-down
    // With biClrUsed at zero, 8 bits mean 256 palette entries of 4 bytes. The row of 10 bytes is
    // padded to 12, so the total is 40 + 1024 + 12 = 1076.
    EXPECT_EQ(PackedDibSize(Header(10, 1, 8)), 40u + 256 * 4 + 12);   // full palette
    EXPECT_EQ(PackedDibPixelOffset(Header(10, 1, 8)), 40u + 256 * 4);
}

TEST(PackedDib, HeadersThatDescribeNoBitmapAreRefused) {
    BITMAPINFOHEADER tooSmallImage = Header(100, 100, 24);
    // The image needs 100 rows of 300 bytes, 30000 in all, far more than the 100 stated here.
    tooSmallImage.biSizeImage = 100;
    BITMAPINFOHEADER planes = Header(1, 1, 24);
    planes.biPlanes = 2;
    // The 0x10000 by 0x10000 header at 32 bits needs 2^34 bytes, which would wrap to 0 in 32-bit
    // arithmetic.
    for (const BITMAPINFOHEADER& header :
         {Header(0, 1, 24), Header(1, 0, 24), Header(1, 1, 7), Header(0x10000, 0x10000, 32), tooSmallImage, planes})
        EXPECT_EQ(PackedDibSize(header), 0u);
}

TEST(PackedDib, BlockShorterThanItsHeaderSaysIsNotWritten) {
    // Room for one of the two 12-byte rows: 52 bytes where the header calls for 64.
    std::vector<uint8_t> dib(40 + 12);
    const BITMAPINFOHEADER header = Header(3, 2, 24);
    memcpy(dib.data(), &header, sizeof header);
    std::string error;
    EXPECT_FALSE(WritePackedDib("never-written.bmp", dib.data(), dib.size(), &error));
    EXPECT_NE(error.find("does not describe"), std::string::npos) << error;
    // The size has to be checked before the file is opened, or an empty one would remain.
    EXPECT_EQ(GetFileAttributesA("never-written.bmp"), INVALID_FILE_ATTRIBUTES);
}

// Rows arrive top first in red-green-blue; the file keeps them bottom first in
// blue-green-red with each row padded to four bytes.
TEST(BmpImageFile, StoresRowsBottomUpAsBlueGreenRed) {
    BmpImage image(2, 2);
    const uint8_t top[] = {1, 2, 3, 4, 5, 6};
    const uint8_t bottom[] = {7, 8, 9, 10, 11, 12};
    image.PutRgbRow(0, 0, top, 2);
    image.PutRgbRow(1, 0, bottom, 2);
    image.PutRgbRow(5, 0, top, 2);  // outside: dropped
    char path[MAX_PATH];
    GetTempPathA(sizeof path, path);
    strcat(path, "app-records.bmp");
    std::string error;
    ASSERT_TRUE(image.Write(path, &error)) << error;

    FILE* file = fopen(path, "rb");
    ASSERT_NE(file, nullptr);
    // Larger than the expected 70 bytes, so that a file that came out too long is noticed too.
    std::vector<uint8_t> bytes(200);
    bytes.resize(fread(bytes.data(), 1, bytes.size(), file));
    fclose(file);
    // 14 bytes of file header and 40 of bitmap header, then two rows of 6 bytes padded to 8.
    ASSERT_EQ(bytes.size(), 54u + 2 * 8);
    const std::vector<uint8_t> pixels(bytes.begin() + 54, bytes.end());
    // The bottom row comes first: its pixel 7, 8, 9 is stored as 9, 8, 7, and two zeros pad each
    // row.
    EXPECT_EQ(pixels, (std::vector<uint8_t>{9, 8, 7, 12, 11, 10, 0, 0, 3, 2, 1, 6, 5, 4, 0, 0}));
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
}

}  // namespace
