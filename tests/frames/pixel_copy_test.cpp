// The one-pass reordering delivers what a copy followed by a row reversal and
// a red/blue exchange would, in every form (byte permutes, byte shuffles,
// SSE2 alone, words), with stores through the caches and around them, at every width's
// tail and at every alignment of the destination; the row copy leaves the
// bitmap's row padding alone with either kind of store.
#include <gtest/gtest.h>

#include <vector>

#include "frames/pixel_copy.h"

namespace {

// Builds the expected image the slow, plain way: a copy of the frame, its rows swapped end for
// end, then bytes 0 and 2 of each pixel exchanged. The kernels under test do all of this in one
// pass, so the two results must be equal byte for byte.
std::vector<uint8_t> TwoPassReference(const std::vector<uint8_t>& frame, int width, int height) {
    std::vector<uint8_t> out(frame);
    const size_t row = 3 * static_cast<size_t>(width);
    // Halving rounds down, so the middle row of an odd height stays where it is: with 3 rows only
    // r = 0 runs and swaps rows 0 and 2.
    for (int r = 0; r < height / 2; ++r)
        for (size_t i = 0; i < row; ++i) std::swap(out[r * row + i], out[(height - 1 - r) * row + i]);
    // Stepping by 3 through the whole buffer stays on pixel boundaries because the rows lie back
    // to back without padding.
    for (size_t p = 0; p < out.size(); p += 3) std::swap(out[p], out[p + 2]);
    return out;
}

using Kernel = void (*)(const uint8_t*, int, int, uint8_t*, size_t);

// Copied freely by the test framework, so its pointers must outlive ReorderCases(): they point to
// string literals, functions and the namespace-scope form constants.
struct ReorderCase {
    const char* kernelName;
    Kernel kernel;
    // The form the kernel runs, which the processor must have; none for the chosen one.
    const ReorderForm* form;
    int width;
    int height;
    size_t destinationOffset;  // from a 64-byte boundary
};

// GoogleTest finds this by argument-dependent lookup and prints it for a failing case; the
// instantiation gives no name generator, so the test names carry only an index.
void PrintTo(const ReorderCase& c, std::ostream* out) {
    *out << c.kernelName << " " << c.width << "x" << c.height << " at +" << c.destinationOffset;
}

class PixelReorder : public ::testing::TestWithParam<ReorderCase> {};

TEST_P(PixelReorder, MatchesTheTwoPassReorderingAndWritesNothingElse) {
    const ReorderCase& c = GetParam();
    // The skip must come before the kernel call, since running an instruction the processor lacks
    // would end the whole test program.
    if (c.form != nullptr && !ProcessorHas(*c.form)) GTEST_SKIP() << "this processor lacks the instructions of " << c.kernelName;
    std::vector<uint8_t> frame(3 * static_cast<size_t>(c.width) * c.height);
    // The product alone repeats after 256 bytes, so rows a multiple of 256 bytes apart would look
    // alike; the shifted term adds 1 per 4096 bytes. Byte 0 is 7, byte 256 is 7 again, byte 4096
    // is 8.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 131 + 7 + (i >> 12));
    constexpr size_t kGuard = 64;
    // The spare 256 bytes cover the worst case: up to 63 to align, 64 of guard and an offset of up
    // to 63 make 190 in front of the image, which leaves at least 66 behind it.
    std::vector<uint8_t> block(frame.size() + 128 + 2 * kGuard, 0xA5);
    // The outer remainder keeps an already aligned block in place: 10 bytes past a boundary moves
    // on by 54, but 0 past gives 64 % 64 = 0.
    uint8_t* aligned = block.data() + (64 - reinterpret_cast<uintptr_t>(block.data()) % 64) % 64;
    uint8_t* out = aligned + kGuard + c.destinationOffset;
    const size_t before = static_cast<size_t>(out - block.data());

    // The stride equals the row length, so the output is one contiguous image and can be compared
    // as a single vector below.
    c.kernel(frame.data(), c.width, c.height, out, 3 * static_cast<size_t>(c.width));

    EXPECT_EQ(std::vector<uint8_t>(out, out + frame.size()), TwoPassReference(frame, c.width, c.height));
    for (size_t i = 0; i < before; ++i) ASSERT_EQ(block[i], 0xA5) << "byte " << before - i << " before the image";
    for (size_t i = before + frame.size(); i < block.size(); ++i)
        ASSERT_EQ(block[i], 0xA5) << "byte " << i - before - frame.size() << " after the image";
}

// Turns the form and the kind of store into template arguments, so that each combination becomes a
// plain function of type Kernel, whose signature has no room for them.
template <ReorderForm kForm, PixelStores kStores>
void Form(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride) {
    CopyFrameTopDownRgbAs(kForm, kStores, frame, width, height, dst, dstStride);
}

constexpr ReorderForm kAvx512Vbmi = ReorderForm::Avx512Vbmi, kSsse3 = ReorderForm::Ssse3, kSse2 = ReorderForm::Sse2,
                      kWords = ReorderForm::Words;

std::vector<ReorderCase> ReorderCases() {
    std::vector<ReorderCase> cases;
    struct Named {
        const char* name;
        Kernel kernel;
        const ReorderForm* form;
    };
    // The lambdas capture nothing, which is what lets them convert to the Kernel function pointer.
    const Named kernels[] = {
        {"chosen", CopyFrameTopDownRgb, nullptr},
        {"chosen form cached", [](const uint8_t* f, int w, int h, uint8_t* d, size_t s) {
             CopyFrameTopDownRgbWith(PixelStores::Cached, f, w, h, d, s);
         }, nullptr},
        {"chosen form streaming", [](const uint8_t* f, int w, int h, uint8_t* d, size_t s) {
             CopyFrameTopDownRgbWith(PixelStores::Streaming, f, w, h, d, s);
         }, nullptr},
        {"avx512 vbmi cached", Form<kAvx512Vbmi, PixelStores::Cached>, &kAvx512Vbmi},
        {"avx512 vbmi streaming", Form<kAvx512Vbmi, PixelStores::Streaming>, &kAvx512Vbmi},
        {"ssse3 cached", Form<kSsse3, PixelStores::Cached>, &kSsse3},
        {"ssse3 streaming", Form<kSsse3, PixelStores::Streaming>, &kSsse3},
        {"sse2 cached", Form<kSse2, PixelStores::Cached>, &kSse2},
        {"sse2 streaming", Form<kSse2, PixelStores::Streaming>, &kSse2},
        {"words", Form<kWords, PixelStores::Cached>, &kWords}};
    // In the alignment cases below, a row of 643 pixels is 1929 bytes, 9 more than a multiple of
    // 64, so each row starts 9 bytes further round the 64-byte line than its neighbour.
    for (const Named& k : kernels) {
        // Odd and even sizes, widths around the four-, six-, sixteen-, eighteen-, 21- and 64-pixel steps.
        for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {4, 3}, {5, 7}, {6, 2}, {7, 3}, {15, 3}, {16, 2}, {17, 5},
                            {18, 3}, {19, 2}, {20, 3}, {21, 2}, {22, 3}, {33, 4}, {42, 2}, {43, 3}, {63, 2}, {64, 3},
                            {65, 2}, {85, 2}, {127, 3}, {128, 2}, {129, 3}, {1278, 3}, {64, 64}})
            cases.push_back({k.name, k.kernel, k.form, w, h, 0});
        // Every alignment of the destination, against a 64-byte line as well (the
        // odd row length moves it from row to row besides).
        for (size_t offset = 0; offset < 64; ++offset)
            cases.push_back({k.name, k.kernel, k.form, 643, offset < 16 ? 560 : 24, offset});
    }
    // Ten kernels, each with 26 sizes and 64 offsets, make 900 cases.
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Kernels, PixelReorder, ::testing::ValuesIn(ReorderCases()));

TEST(PixelCopy, RowCopyKeepsPaddingUntouched) {
    const int w = 3, h = 2;
    std::vector<uint8_t> frame(18);
    // Values 1 to 18 can't be mistaken for the 0xAA fill.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i + 1);
    std::vector<uint8_t> out(24, 0xAA);
    CopyFrameRows(frame.data(), w, h, out.data(), 12);
    for (int r = 0; r < h; ++r) {
        for (int i = 0; i < 9; ++i) EXPECT_EQ(out[r * 12 + i], frame[r * 9 + i]);
        // Bytes 9 to 11 of each 12-byte row are padding, the last row's included, so a copy that
        // rounds its final store up to a whole word shows here.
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
    // Rounds the row up to a multiple of 4, as bitmap rows are: 5 pixels are 15 bytes and get a
    // stride of 16. Each width in RowCopyCases() leaves 1 to 3 bytes of padding to check.
    const size_t stride = (rowBytes + 3) / 4 * 4;
    std::vector<uint8_t> frame(rowBytes * height);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 131 + 7);
    // Aligning takes up to 15 bytes and the offset up to 12, so at least 5 of the 32 spare bytes
    // remain behind the image.
    std::vector<uint8_t> block(stride * height + 32, 0xAA);
    uint8_t* aligned = block.data() + (16 - reinterpret_cast<uintptr_t>(block.data()) % 16) % 16;
    uint8_t* out = aligned + c.destinationOffset;

    CopyFrameRowsWith(c.stores, frame.data(), c.width, height, out, stride);

    for (int r = 0; r < height; ++r) {
        EXPECT_EQ(std::vector<uint8_t>(out + r * stride, out + r * stride + rowBytes),
                  std::vector<uint8_t>(frame.begin() + r * rowBytes, frame.begin() + (r + 1) * rowBytes))
            << "row " << r;
        for (size_t i = rowBytes; i < stride; ++i) EXPECT_EQ(out[r * stride + i], 0xAA) << "row " << r << " byte " << i;
    }
    for (uint8_t* p = block.data(); p < out; ++p) ASSERT_EQ(*p, 0xAA) << "before the image";
    // Starts after the last row's padding, which the row loop has already checked.
    for (uint8_t* p = out + stride * height; p < block.data() + block.size(); ++p) ASSERT_EQ(*p, 0xAA) << "after";
}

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
