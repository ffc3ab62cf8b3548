/*
 * Walks the frame in 2 x 2 blocks with red at the even row and column and blue at the odd ones,
 * borrowing the neighbour before it where an odd side cuts a block short.
 */
#include "demosaic.h"

#include <cstddef>

void DemosaicToBgrBottomUp(const uint8_t* raw, int width, int height, uint8_t* bgr) {
    const size_t stride = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; y += 2) {
        // An odd last row pairs with the green-blue row above it.
        const uint8_t* redRow = raw + static_cast<size_t>(y) * width;
        const uint8_t* blueRow = raw + static_cast<size_t>(y + 1 < height ? y + 1 : y - 1) * width;
        uint8_t* out0 = bgr + static_cast<size_t>(height - 1 - y) * stride;
        // Image row y + 1 lies one stride lower in memory because the output is bottom-up: with
        // height 4 and y = 0, out0 is output row 3 and out1 row 2.
        uint8_t* out1 = y + 1 < height ? out0 - stride : nullptr;
        for (int x = 0; x < width; x += 2) {
            // With width 5, x = 4 borrows column 3 and writes one pixel.
            int partner = x + 1 < width ? x + 1 : x - 1;
            uint8_t red = redRow[x];
            // The sum is an int, so it cannot overflow; 10 and 13 round up to 12.
            uint8_t green = static_cast<uint8_t>((redRow[partner] + blueRow[x] + 1) / 2);
            uint8_t blue = blueRow[partner];
            int pixels = x + 1 < width ? 2 : 1;
            for (int i = 0; i < pixels; ++i) {
                uint8_t* p0 = out0 + 3 * (x + i);
                p0[0] = blue, p0[1] = green, p0[2] = red;
                if (out1 != nullptr) {
                    uint8_t* p1 = out1 + 3 * (x + i);
                    p1[0] = blue, p1[1] = green, p1[2] = red;
                }
            }
        }
    }
}
