// The test pattern, the raw frames painted from it, their processing, and the
// reader that tells the sequence number and the storage order back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "simcam/demosaic.h"
#include "simcam/raw_frame.h"
#include "simcam/test_pattern.h"

namespace {

using test_pattern::Layout;

// The pattern as processing hands it out: blue-green-red rows, bottom row first.
std::vector<uint8_t> IdealBgrBottomUp(int width, int height, uint32_t sequence, int stride) {
    // Each byte starts as 0xEE, so the padding at the end of a row, which the loops leave alone,
    // holds neither zeros nor colours of the pattern's own choosing.
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * height, 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            test_pattern::Rgb c = test_pattern::PixelAt(width, height, sequence, x, y);
            // Picture row y lies at buffer row height - 1 - y: in a frame of 480 rows the top row
            // begins at 479 * stride.
            uint8_t* p = &pixels[static_cast<size_t>(height - 1 - y) * stride + 3 * x];
            p[0] = c.b, p[1] = c.g, p[2] = c.r;
        }
    return pixels;
}

// Exchanges row y with row height - 1 - y, whole strides at a time, so padding moves with its row.
// The middle row of an odd height stays put: 481 rows make 240 swaps and row 240 is left alone.
void FlipRows(std::vector<uint8_t>& pixels, int height, int stride) {
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(pixels.begin() + y * stride, pixels.begin() + (y + 1) * stride,
                         pixels.begin() + (height - 1 - y) * stride);
}

// Exchanges the first and third byte of each pixel and leaves green and the padding as they were.
// Doing it twice restores the buffer.
void SwapRedBlue(std::vector<uint8_t>& pixels, int width, int height, int stride) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) std::swap(pixels[y * stride + 3 * x], pixels[y * stride + 3 * x + 2]);
}

struct Size {
    int width, height;
};

class PatternSizes : public ::testing::TestWithParam<Size> {};

TEST_P(PatternSizes, ReadsTheSequenceNumberBack) {
    const Size size = GetParam();
    // Rounds the row up to a multiple of 4 bytes: 641 pixels take 1923 bytes and get a stride of
    // 1924, while 160 pixels take 480 and stay at 480. The reader therefore has to step by the
    // stride, not by 3 * width.
    const int stride = (3 * size.width + 3) & ~3;
    // 0 and 0xFFFFFFFF show each of the 32 bits clear and set; 0x80000001 sets just the two
    // outermost, which would expose a number read in reverse or cut short.
    for (uint32_t sequence : {0u, 1u, 2u, 0x80000001u, 0xFFFFFFFFu, 123456789u}) {
        std::vector<uint8_t> pixels = IdealBgrBottomUp(size.width, size.height, sequence, stride);
        test_pattern::Reading reading =
            test_pattern::Read(pixels.data(), size.width, size.height, stride, Layout::BgrBottomUp);
        ASSERT_TRUE(reading.valid) << sequence;
        EXPECT_EQ(sequence, reading.sequence);
        EXPECT_TRUE(reading.rowsInOrder);
        EXPECT_TRUE(reading.channelsInOrder);
    }
}

TEST_P(PatternSizes, TellsRowAndChannelOrder) {
    const Size size = GetParam();
    // Rows are packed here, so a width of 641 gives the odd stride of 1923, which the reader has
    // to accept as well.
    const int stride = 3 * size.width;
    // What is done to the buffer, the layout the reader is told to assume, and the two answers
    // expected from it.
    struct Case {
        bool flip, swap;
        Layout layout;
        bool rowsInOrder, channelsInOrder;
    };
    // A top-down RGB reading of the bottom-up BGR buffer is both flipped and swapped.
    const Case cases[] = {
        {false, false, Layout::BgrBottomUp, true, true},  {true, false, Layout::BgrBottomUp, false, true},
        {false, true, Layout::BgrBottomUp, true, false},  {true, true, Layout::BgrBottomUp, false, false},
        {false, false, Layout::RgbTopDown, false, false}, {true, true, Layout::RgbTopDown, true, true},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh buffer, since the flip and the swap work in place and
        // would otherwise add up.
        std::vector<uint8_t> pixels = IdealBgrBottomUp(size.width, size.height, 4242, stride);
        if (c.flip) FlipRows(pixels, size.height, stride);
        if (c.swap) SwapRedBlue(pixels, size.width, size.height, stride);
        test_pattern::Reading reading = test_pattern::Read(pixels.data(), size.width, size.height, stride, c.layout);
        // The message is two digits, flip then swap: "10" is a flipped buffer with its colours in
        // order.
        ASSERT_TRUE(reading.valid) << c.flip << c.swap;
        EXPECT_EQ(4242u, reading.sequence) << c.flip << c.swap;
        EXPECT_EQ(c.rowsInOrder, reading.rowsInOrder) << c.flip << c.swap;
        EXPECT_EQ(c.channelsInOrder, reading.channelsInOrder) << c.flip << c.swap;
    }
}

// The sensor's frame, processed, is the pattern itself, pixel for pixel
// (the last column and row of an odd size borrow from their neighbours).
TEST_P(PatternSizes, ProcessedRawFrameIsThePattern) {
    const Size size = GetParam();
    // The painter's row memory belongs to the caller. It is handed over once, at initialisation,
    // and has to hold RawPainterBytes for the widest frame to be painted.
    std::vector<uint8_t> painterRows(RawPainterBytes(size.width));
    RawPainter painter;
    InitRawPainter(&painter, painterRows.data(), size.width);
    std::vector<uint8_t> raw(static_cast<size_t>(size.width) * size.height);
    const size_t bytes = static_cast<size_t>(size.width) * size.height * 3;
    // The 64 bytes after the frame are a guard: processing must leave them at 0xA5.
    std::vector<uint8_t> bgr(bytes + 64, 0xA5);
    // One painter and one pair of buffers serve all three frames, so anything left over from the
    // frame before would show up as mismatches.
    for (uint32_t sequence : {7u, 8u, 1000u}) {
        ASSERT_TRUE(PaintRawFrame(&painter, raw.data(), size.width, size.height, sequence, SensorLevels{}));
        DemosaicToBgrBottomUp(raw.data(), size.width, size.height, bgr.data());
        for (size_t i = bytes; i < bgr.size(); ++i) ASSERT_EQ(0xA5, bgr[i]) << "written past the frame at " << i;
        std::vector<uint8_t> ideal = IdealBgrBottomUp(size.width, size.height, sequence, 3 * size.width);
        int mismatches = 0;
        // Clearing the lowest bit drops the last column and row of an odd size: 641 x 481 is
        // compared over 640 x 480. Mismatches are counted rather than asserted singly, as a bad
        // frame of 1600 x 1200 could otherwise report 1,920,000 failures.
        for (int y = 0; y < (size.height & ~1); ++y)
            for (int x = 0; x < (size.width & ~1); ++x)
                mismatches += memcmp(&bgr[(static_cast<size_t>(size.height - 1 - y) * size.width + x) * 3],
                                     &ideal[(static_cast<size_t>(size.height - 1 - y) * size.width + x) * 3], 3) != 0;
        EXPECT_EQ(0, mismatches) << sequence;
        test_pattern::Reading reading =
            test_pattern::Read(bgr.data(), size.width, size.height, 3 * size.width, Layout::BgrBottomUp);
        EXPECT_TRUE(reading.valid && reading.rowsInOrder && reading.channelsInOrder);
        EXPECT_EQ(sequence, reading.sequence);
    }
}

// 641 x 481 is odd both ways, and 1278 is even but takes 3834 bytes a row, not a multiple of 4, so
// the padded stride is tested with both kinds of width.
INSTANTIATE_TEST_SUITE_P(Sizes, PatternSizes,
                         ::testing::Values(Size{160, 120}, Size{320, 240}, Size{641, 481}, Size{1278, 960},
                                           Size{1280, 960}, Size{1600, 1200}));

TEST(Pattern, BarsMoveFromFrameToFrame) {
    std::vector<uint8_t> first = IdealBgrBottomUp(640, 480, 10, 1920);
    std::vector<uint8_t> next = IdealBgrBottomUp(640, 480, 11, 1920);
    // Compare a row of each half, away from the code strip.
    EXPECT_NE(0, memcmp(&first[100 * 1920], &next[100 * 1920], 1920));
    // The buffer is bottom-up, so its row 400 is picture row 79, in the upper half, and row 100 is
    // picture row 379, in the lower.
    EXPECT_NE(0, memcmp(&first[400 * 1920], &next[400 * 1920], 1920));
}

TEST(Pattern, ReadsAtEveryExposureTheLibraryOffers) {
    const int width = 640, height = 480;
    std::vector<uint8_t> rows(RawPainterBytes(width)), raw(width * height), bgr(width * height * 3);
    RawPainter painter;
    InitRawPainter(&painter, rows.data(), width);
    for (int exposure : {25, 50, 100, 150, 200}) {
        // Only the exposure is given; the other levels keep their defaults.
        ASSERT_TRUE(PaintRawFrame(&painter, raw.data(), width, height, 99, SensorLevels{exposure}));
        DemosaicToBgrBottomUp(raw.data(), width, height, bgr.data());
        test_pattern::Reading reading = test_pattern::Read(bgr.data(), width, height, 3 * width, Layout::BgrBottomUp);
        EXPECT_TRUE(reading.valid) << exposure;
        EXPECT_EQ(99u, reading.sequence) << exposure;
    }
}

TEST(Pattern, RefusesWhatIsNotThePattern) {
    std::vector<uint8_t> grey(640 * 480 * 3, 128);
    EXPECT_FALSE(test_pattern::Read(grey.data(), 640, 480, 1920, Layout::BgrBottomUp).valid);
    std::vector<uint8_t> pixels = IdealBgrBottomUp(640, 480, 5, 1920);
    EXPECT_FALSE(test_pattern::Read(nullptr, 640, 480, 1920, Layout::BgrBottomUp).valid);
    // One byte short of the 3 * 640 that a row needs.
    EXPECT_FALSE(test_pattern::Read(pixels.data(), 640, 480, 1919, Layout::BgrBottomUp).valid);
    // The width of 100 is refused although 1920 bytes a row are ample for it.
    EXPECT_FALSE(test_pattern::Read(pixels.data(), 100, 480, 1920, Layout::BgrBottomUp).valid);
    // Mirrored left to right, the markers are not where they belong.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 320; ++x)
            std::swap_ranges(&pixels[y * 1920 + 3 * x], &pixels[y * 1920 + 3 * x + 3],
                             &pixels[y * 1920 + 3 * (639 - x)]);
    // Whole pixels were exchanged, so colours and row order are still right and the position alone
    // gives the mirror image away.
    EXPECT_FALSE(test_pattern::Read(pixels.data(), 640, 480, 1920, Layout::BgrBottomUp).valid);
}

TEST(Pattern, CrossLineIsSeenOnlyWhereItIsDrawn) {
    const int width = 640, height = 480, stride = 1920;
    std::vector<uint8_t> pixels = IdealBgrBottomUp(width, height, 3, stride);
    EXPECT_FALSE(test_pattern::HasCrossLine(pixels.data(), width, height, stride, Layout::BgrBottomUp));
    for (int y = 0; y < height; ++y) {
        // A vertical line at column 320, byte 960 of each row, is enough to be seen as the cross
        // line.
        uint8_t* p = &pixels[y * stride + 3 * (width / 2)];
        p[0] = test_pattern::kCrossLineColour.b, p[1] = test_pattern::kCrossLineColour.g,
        p[2] = test_pattern::kCrossLineColour.r;
    }
    EXPECT_TRUE(test_pattern::HasCrossLine(pixels.data(), width, height, stride, Layout::BgrBottomUp));
    // A vertical line looks the same upside down, so it is the exchange of red and blue that hides
    // it from this reading.
    EXPECT_FALSE(test_pattern::HasCrossLine(pixels.data(), width, height, stride, Layout::RgbTopDown));
    // The line leaves the code strip readable.
    EXPECT_EQ(3u, test_pattern::Read(pixels.data(), width, height, stride, Layout::BgrBottomUp).sequence);
}

TEST(RawFrame, RefusesFramesWiderThanItsRows) {
    // The raw buffer fits the large frame while the rows fit 320 pixels, so the refusal can come
    // from the painter's width alone. It has to come before the first pixel is written.
    std::vector<uint8_t> rows(RawPainterBytes(320)), raw(640 * 480, 0x5A);
    RawPainter painter;
    InitRawPainter(&painter, rows.data(), 320);
    EXPECT_FALSE(PaintRawFrame(&painter, raw.data(), 640, 480, 1, SensorLevels{}));
    EXPECT_EQ(0x5A, raw[0]);
}

}  // namespace
