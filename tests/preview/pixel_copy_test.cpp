// The one-pass reordering delivers what a copy followed by a row reversal and
// a red/blue exchange would, with and without SSE2, at every width's tail,
// at every alignment of the destination and past the size where its stores
// stream around the caches.
#include <gtest/gtest.h>

#include <vector>

#include "preview/pixel_copy.h"

namespace {

std::vector<uint8_t> TwoPassReference(const std::vector<uint8_t>& frame, int width, int height) {
    std::vector<uint8_t> out(frame);
    const size_t row = 3 * static_cast<size_t>(width);
    for (int r = 0; r < height / 2; ++r)
        for (size_t i = 0; i < row; ++i) std::swap(out[r * row + i], out[(height - 1 - r) * row + i]);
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
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 131 + 7 + (i >> 12));
    constexpr size_t kGuard = 64;
    std::vector<uint8_t> block(frame.size() + 16 + 2 * kGuard, 0xA5);
    uint8_t* aligned = block.data() + (16 - reinterpret_cast<uintptr_t>(block.data()) % 16) % 16;
    uint8_t* out = aligned + kGuard + c.destinationOffset;
    const size_t before = static_cast<size_t>(out - block.data());

    c.kernel(frame.data(), c.width, c.height, out, 3 * static_cast<size_t>(c.width));

    EXPECT_EQ(std::vector<uint8_t>(out, out + frame.size()), TwoPassReference(frame, c.width, c.height));
    for (size_t i = 0; i < before; ++i) ASSERT_EQ(block[i], 0xA5) << "byte " << before - i << " before the image";
    for (size_t i = before + frame.size(); i < block.size(); ++i)
        ASSERT_EQ(block[i], 0xA5) << "byte " << i - before - frame.size() << " after the image";
}

std::vector<ReorderCase> ReorderCases() {
    std::vector<ReorderCase> cases;
    const std::pair<const char*, Kernel> kernels[] = {{"fast", CopyFrameTopDownRgb},
                                                      {"scalar", CopyFrameTopDownRgbScalar}};
    for (const auto& [name, kernel] : kernels) {
        // Odd and even sizes, widths around the four- and sixteen-pixel steps.
        for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {5, 7}, {15, 3}, {16, 2}, {17, 5}, {33, 4}, {1278, 3}, {64, 64}})
            cases.push_back({name, kernel, w, h, 0});
        // Every alignment of a destination large enough for streaming stores.
        for (size_t offset = 0; offset < 16; ++offset) cases.push_back({name, kernel, 643, 560, offset});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Kernels, PixelReorder, ::testing::ValuesIn(ReorderCases()));

TEST(PixelCopy, RowCopyKeepsPaddingUntouched) {
    const int w = 3, h = 2;
    std::vector<uint8_t> frame(18);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i + 1);
    std::vector<uint8_t> out(24, 0xAA);
    CopyFrameRows(frame.data(), w, h, out.data(), 12);
    for (int r = 0; r < h; ++r) {
        for (int i = 0; i < 9; ++i) EXPECT_EQ(out[r * 12 + i], frame[r * 9 + i]);
        for (int i = 9; i < 12; ++i) EXPECT_EQ(out[r * 12 + i], 0xAA);
    }
}

}  // namespace
