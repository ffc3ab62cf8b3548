// The one-pass reordering delivers what a copy followed by a row reversal and
// a red/blue exchange would, with byte shuffles, with SSE2 alone and without
// either, with stores through the caches and around them, at every width's
// tail and at every alignment of the destination; the row copy leaves the
// bitmap's row padding alone with either kind of store.
#include <gtest/gtest.h>

#include <vector>

#include "preview/pixel_copy.h"

namespace {

// Checks the frame copies byte for byte against a slow reference and against guard bytes around
// the destination. The reordering kernels share one signature, so a single parameterised test runs
// each over many sizes and alignments and compares it with this plain two-step version. The row
// copies keep the row order and are checked row by row, with the padding between rows expected to
// stay as it was. Odd starting addresses are made by aligning a pointer inside a larger block and
// adding an offset.
std::vector<uint8_t> TwoPassReference(const std::vector<uint8_t>& frame, int width, int height) {
    std::vector<uint8_t> out(frame);
    const size_t row = 3 * static_cast<size_t>(width);
    // Rows are swapped in pairs from the outside in. With a height of 3 only rows 0 and 2 change
    // places, and the middle row stays.
    for (int r = 0; r < height / 2; ++r)
        for (size_t i = 0; i < row; ++i) std::swap(out[r * row + i], out[(height - 1 - r) * row + i]);
    // Exchanges the first and third byte of each pixel; the buffer holds whole pixels without
    // padding, so steps of 3 stay in phase across rows.
    for (size_t p = 0; p < out.size(); p += 3) std::swap(out[p], out[p + 2]);
    return out;
}

using Kernel = void (*)(const uint8_t*, int, int, uint8_t*, size_t);

struct ReorderCase {
    const char* kernelName;
    Kernel kernel;
    int width;
    int height;
    size_t destinationOffset;  // from a 16-byte boundary
};

void PrintTo(const ReorderCase& c, std::ostream* out) {
    *out << c.kernelName << " " << c.width << "x" << c.height << " at +" << c.destinationOffset;
}

class PixelReorder : public ::testing::TestWithParam<ReorderCase> {};

TEST_P(PixelReorder, MatchesTheTwoPassReorderingAndWritesNothingElse) {
    const ReorderCase& c = GetParam();
    std::vector<uint8_t> frame(3 * static_cast<size_t>(c.width) * c.height);
    // Neighbouring bytes differ, giving 7, 138, 13 for the first three. The shifted term breaks
    // the 256-byte repeat: byte 4096 is 8 where byte 0 is 7, so data taken from a wrong distance
    // shows up.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 131 + 7 + (i >> 12));
    constexpr size_t kGuard = 64;
    // Aligning takes up to 15 bytes and the offset up to 15 more. With 16 spare bytes and two
    // guards of 64, at least 64 bytes remain before the image and 50 after it.
    std::vector<uint8_t> block(frame.size() + 16 + 2 * kGuard, 0xA5);
    // An address with remainder 5 moves up by 11. The outer remainder turns 16 into 0 for an
    // address that is already aligned.
    uint8_t* aligned = block.data() + (16 - reinterpret_cast<uintptr_t>(block.data()) % 16) % 16;
    uint8_t* out = aligned + kGuard + c.destinationOffset;
    const size_t before = static_cast<size_t>(out - block.data());

    // The stride equals the row length, so the output has no padding and can be compared as one
    // run.
    c.kernel(frame.data(), c.width, c.height, out, 3 * static_cast<size_t>(c.width));

    EXPECT_EQ(std::vector<uint8_t>(out, out + frame.size()), TwoPassReference(frame, c.width, c.height));
    for (size_t i = 0; i < before; ++i) ASSERT_EQ(block[i], 0xA5) << "byte " << before - i << " before the image";
    for (size_t i = before + frame.size(); i < block.size(); ++i)
        ASSERT_EQ(block[i], 0xA5) << "byte " << i - before - frame.size() << " after the image";
}

std::vector<ReorderCase> ReorderCases() {
    std::vector<ReorderCase> cases;
    // Lambdas without captures convert to plain function pointers, which lets the variants that
    // take a kind of store fit the common signature.
    const std::pair<const char*, Kernel> kernels[] = {
        {"chosen", CopyFrameTopDownRgb},
        {"cached", [](const uint8_t* f, int w, int h, uint8_t* d, size_t s) {
             CopyFrameTopDownRgbWith(PixelStores::Cached, f, w, h, d, s);
         }},
        {"streaming", [](const uint8_t* f, int w, int h, uint8_t* d, size_t s) {
             CopyFrameTopDownRgbWith(PixelStores::Streaming, f, w, h, d, s);
         }},
        {"sse2 cached", [](const uint8_t* f, int w, int h, uint8_t* d, size_t s) {
             CopyFrameTopDownRgbSse2(PixelStores::Cached, f, w, h, d, s);
         }},
        {"sse2 streaming", [](const uint8_t* f, int w, int h, uint8_t* d, size_t s) {
             CopyFrameTopDownRgbSse2(PixelStores::Streaming, f, w, h, d, s);
         }},
        {"scalar", CopyFrameTopDownRgbScalar}};
    // Gives 30 cases for each of the 6 kernels, 180 in all. A row of 643 pixels is 1929 bytes, 9
    // more than a multiple of 16, so the rows of one such image also start at changing alignments.
    for (const auto& [name, kernel] : kernels) {
        // Odd and even sizes, widths around the four-, six-, sixteen- and eighteen-pixel steps.
        for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {4, 3}, {5, 7}, {6, 2}, {7, 3}, {15, 3}, {16, 2}, {17, 5},
                            {18, 3}, {19, 2}, {33, 4}, {1278, 3}, {64, 64}})
            cases.push_back({name, kernel, w, h, 0});
        // Every alignment of the destination.
        for (size_t offset = 0; offset < 16; ++offset) cases.push_back({name, kernel, 643, 560, offset});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Kernels, PixelReorder, ::testing::ValuesIn(ReorderCases()));

TEST(PixelCopy, RowCopyKeepsPaddingUntouched) {
    const int w = 3, h = 2;
    std::vector<uint8_t> frame(18);
    // The values run from 1 to 18 and never equal the 0xAA that marks untouched bytes.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i + 1);
    std::vector<uint8_t> out(24, 0xAA);
    // Rows hold 9 bytes of pixels in a stride of 12, which leaves 3 padding bytes each.
    CopyFrameRows(frame.data(), w, h, out.data(), 12);
    for (int r = 0; r < h; ++r) {
        for (int i = 0; i < 9; ++i) EXPECT_EQ(out[r * 12 + i], frame[r * 9 + i]);
        for (int i = 9; i < 12; ++i) EXPECT_EQ(out[r * 12 + i], 0xAA);
    }
}

struct RowCopyCase {
    PixelStores stores;
    int width;
    size_t destinationOffset;  // from a 16-byte boundary
};

void PrintTo(const RowCopyCase& c, std::ostream* out) {
    *out << (c.stores == PixelStores::Streaming ? "streaming " : "cached ") << c.width << " wide at +"
         << c.destinationOffset;
}

class PaddedRowCopy : public ::testing::TestWithParam<RowCopyCase> {};

TEST_P(PaddedRowCopy, CopiesEveryRowAndLeavesThePaddingAlone) {
    const RowCopyCase& c = GetParam();
    const int height = 5;
    const size_t rowBytes = 3 * static_cast<size_t>(c.width);
    // Rounds up to a multiple of 4: a width of 5 has 15 bytes and a stride of 16, a width of 23
    // has 69 and 72.
    const size_t stride = (rowBytes + 3) / 4 * 4;
    std::vector<uint8_t> frame(rowBytes * height);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 131 + 7);
    // Alignment and offset use at most 15 + 12 = 27 of the 32 spare bytes, so at least 5 are left
    // behind the image to catch a write past its end.
    std::vector<uint8_t> block(stride * height + 32, 0xAA);
    uint8_t* aligned = block.data() + (16 - reinterpret_cast<uintptr_t>(block.data()) % 16) % 16;
    uint8_t* out = aligned + c.destinationOffset;

    CopyFrameRowsWith(c.stores, frame.data(), c.width, height, out, stride);

    for (int r = 0; r < height; ++r) {
        EXPECT_EQ(std::vector<uint8_t>(out + r * stride, out + r * stride + rowBytes),
                  std::vector<uint8_t>(frame.begin() + r * rowBytes, frame.begin() + (r + 1) * rowBytes))
            << "row " << r;
        // The last row's padding is checked too, so a copy may not round its final store up to the
        // stride.
        for (size_t i = rowBytes; i < stride; ++i) EXPECT_EQ(out[r * stride + i], 0xAA) << "row " << r << " byte " << i;
    }
    for (uint8_t* p = block.data(); p < out; ++p) ASSERT_EQ(*p, 0xAA) << "before the image";
    for (uint8_t* p = out + stride * height; p < block.data() + block.size(); ++p) ASSERT_EQ(*p, 0xAA) << "after";
}

// Yields 2 x 8 x 4 = 64 cases. Each width listed leaves between 1 and 3 padding bytes, so the
// padding check always has something to look at.
std::vector<RowCopyCase> RowCopyCases() {
    std::vector<RowCopyCase> cases;
    for (const PixelStores stores : {PixelStores::Cached, PixelStores::Streaming})
        for (const int width : {1, 2, 5, 6, 21, 22, 23, 1278})
            for (const size_t offset : {size_t(0), size_t(4), size_t(8), size_t(12)})
                cases.push_back({stores, width, offset});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Stores, PaddedRowCopy, ::testing::ValuesIn(RowCopyCases()));

}  // namespace
