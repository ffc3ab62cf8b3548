/* The sample camera's picture: eight colour bars over the top three
 * quarters, under them a grey ramp that moves to the left with every frame.
 * No Windows in it: tests read delivered images against it. */
#ifndef SAMPLE_PATTERN_H
#define SAMPLE_PATTERN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    SAMPLE_WIDTH = 640,
    SAMPLE_HEIGHT = 480,
    SAMPLE_BAR_COUNT = 8,
    /* The ramp's first row, from the top. */
    SAMPLE_RAMP_TOP = SAMPLE_HEIGHT * 3 / 4,
    /* Columns the ramp moves per frame. */
    SAMPLE_RAMP_STEP = 8
};

/* Red, green and blue of bar `bar` (0 leftmost): white, yellow, cyan, green,
 * magenta, red, blue, black. */
void SamplePatternBarColour(int bar, uint8_t rgb[3]);

/* The ramp's grey at column x of frame `sequence`. */
uint8_t SamplePatternRampGrey(int x, uint32_t sequence);

/* Frame `sequence` as the camera delivers it: red, green, blue, top row
 * first, rows packed (SAMPLE_WIDTH x SAMPLE_HEIGHT x 3 bytes). */
void SamplePatternPaint(uint8_t* rgbTopDown, uint32_t sequence);

#ifdef __cplusplus
}
#endif

#endif /* SAMPLE_PATTERN_H */
