// The one-pass reordering delivers what a copy followed by a row reversal and
// a red/blue exchange would.
#include <gtest/gtest.h>

#include <vector>

#include "preview/pixel_copy.h"

namespace {

// The reference makes no attempt at one pass, so it shares no index arithmetic with the code under
// test. With an odd height the middle row stays in place: for 7 rows, 0-6, 1-5 and 2-4 are
// exchanged and row 3 is left.
std::vector<uint8_t> TwoPassReference(const std::vector<uint8_t>& frame, int width, int height) {
    std::vector<uint8_t> out(frame);
    const size_t row = 3 * static_cast<size_t>(width);
    for (int r = 0; r < height / 2; ++r)
        for (size_t i = 0; i < row; ++i) std::swap(out[r * row + i], out[(height - 1 - r) * row + i]);
    for (size_t p = 0; p < out.size(); p += 3) std::swap(out[p], out[p + 2]);
    return out;
}

TEST(PixelCopy, OnePassMatchesTheTwoPassReorderingForOddAndEvenSizes) {
    for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {5, 7}, {1278, 3}, {64, 64}}) {
        std::vector<uint8_t> frame(3 * static_cast<size_t>(w) * h);
        // The odd factor makes the bytes repeat only after 256 steps, so a misplaced neighbour
        // shows.
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 131 + 7);
        std::vector<uint8_t> out(frame.size(), 0);
        CopyFrameTopDownRgb(frame.data(), w, h, out.data(), 3 * static_cast<size_t>(w));
        EXPECT_EQ(out, TwoPassReference(frame, w, h)) << w << "x" << h;
    }
}

TEST(PixelCopy, RowCopyKeepsPaddingUntouched) {
    const int w = 3, h = 2;
    std::vector<uint8_t> frame(18);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i + 1);
    // The frame holds 1 to 18, so 0xAA can't come from it; each 9-byte row has 3 padding bytes.
    std::vector<uint8_t> out(24, 0xAA);
    CopyFrameRows(frame.data(), w, h, out.data(), 12);
    for (int r = 0; r < h; ++r) {
        for (int i = 0; i < 9; ++i) EXPECT_EQ(out[r * 12 + i], frame[r * 9 + i]);
        for (int i = 9; i < 12; ++i) EXPECT_EQ(out[r * 12 + i], 0xAA);
    }
}

}  // namespace
