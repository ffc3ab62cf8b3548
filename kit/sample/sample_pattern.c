/* The sample camera's picture, painted into its raw frames. */
#include "sample_pattern.h"

#include <string.h>

/* Computes each frame from its sequence number alone, keeping no state between calls: one row per
   band is built, then copied down that band. */
static const uint8_t kBarColours[SAMPLE_BAR_COUNT][3] = {
    {255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
    {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0},
};

/* `bar` must be 0 to 7, since it indexes the table directly. */
void SamplePatternBarColour(int bar, uint8_t rgb[3]) {
    memcpy(rgb, kBarColours[bar], 3);
}

uint8_t SamplePatternRampGrey(int x, uint32_t sequence) {
    /* Column x takes the grey that x + 8 had a frame earlier, hence the leftward motion; x = 632
       in frame 1 wraps to 0. */
    const uint32_t column = ((uint32_t)x + sequence * SAMPLE_RAMP_STEP) % SAMPLE_WIDTH;
    /* Column 0 gives 0, 320 gives 127, 639 gives 255. */
    return (uint8_t)(column * 255u / (SAMPLE_WIDTH - 1));
}

void SamplePatternPaint(uint8_t* rgbTopDown, uint32_t sequence) {
    const size_t rowBytes = (size_t)SAMPLE_WIDTH * 3;
    uint8_t* row = rgbTopDown;
    int x;
    int y;
    /* The bars are the same in every row: one row painted, then copied. */
    for (x = 0; x < SAMPLE_WIDTH; ++x) memcpy(row + (size_t)x * 3, kBarColours[x * SAMPLE_BAR_COUNT / SAMPLE_WIDTH], 3);
    for (y = 1; y < SAMPLE_RAMP_TOP; ++y) memcpy(rgbTopDown + (size_t)y * rowBytes, row, rowBytes);
    row = rgbTopDown + (size_t)SAMPLE_RAMP_TOP * rowBytes;
    /* Equal bytes in all three channels make the pixel grey. */
    for (x = 0; x < SAMPLE_WIDTH; ++x) memset(row + (size_t)x * 3, SamplePatternRampGrey(x, sequence), 3);
    for (y = SAMPLE_RAMP_TOP + 1; y < SAMPLE_HEIGHT; ++y) memcpy(rgbTopDown + (size_t)y * rowBytes, row, rowBytes);
}
