// Turns an 8-bit Bayer frame (raw_frame.h) into 24-bit pixels the way the
// library's processing hands them out: blue, green, red, rows packed without
// padding, bottom row first. Each 2 x 2 block of the sensor gives its red, the
// mean of its two greens and its blue to all four of its pixels.
#pragma once

#include <cstdint>

// Writes exactly width * height * 3 bytes to `bgr`; width and height at least 2.
void DemosaicToBgrBottomUp(const uint8_t* raw, int width, int height, uint8_t* bgr);
