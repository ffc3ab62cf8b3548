// The display scale of the status line and the zoom steps.
#include <gtest/gtest.h>

#include "preview/display_scale.h"

namespace {

// A display area, a frame size and the scale expected for them.
struct ScaleCase {
    int displayWidth, displayHeight, frameWidth, frameHeight;
    float scale;
};

class Scale : public ::testing::TestWithParam<ScaleCase> {};

// The smaller of the two side ratios is squared. For 640 x 960 showing 1280 x 960 the ratios are
// 0.5 and 1, so the scale is 0.25; for 1280 x 240 they are 1 and 0.25, which gives 0.0625.
TEST_P(Scale, IsTheAreaRatioOfTheTighterSide) {
    const ScaleCase& c = GetParam();
    EXPECT_FLOAT_EQ(DisplayScale(c.displayWidth, c.displayHeight, c.frameWidth, c.frameHeight), c.scale);
}

INSTANTIATE_TEST_SUITE_P(Cases, Scale,
                         ::testing::Values(ScaleCase{640, 480, 1280, 960, 0.25f},   // half size both ways
                                           ScaleCase{1280, 960, 1280, 960, 1.0f},
                                           ScaleCase{640, 960, 1280, 960, 0.25f},   // the narrower side decides
                                           ScaleCase{1280, 240, 1280, 960, 0.0625f},
                                           ScaleCase{0, 480, 1280, 960, 1.0f},      // no area shows as whole
                                           ScaleCase{640, 0, 1280, 960, 1.0f},
                                           ScaleCase{2560, 1920, 1280, 960, 4.0f}));

// When `changes` is false the function must report that no step is left; `next` is then not
// compared and its 0 is a filler.
struct ZoomCase {
    float ratio;
    bool changes;
    float next;
};

// Two fixtures, because each direction is instantiated with its own list of ratios.
class ZoomIn : public ::testing::TestWithParam<ZoomCase> {};
class ZoomOut : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomIn, DoublesUpToTwo) {
    // No case expects -1, so a step reported without a ratio being written fails.
    float next = -1;
    ASSERT_EQ(ZoomInRatio(GetParam().ratio, &next), GetParam().changes);
    if (GetParam().changes) {
        EXPECT_FLOAT_EQ(next, GetParam().next);
    }
}

TEST_P(ZoomOut, HalvesDownToAQuarter) {
    float next = -1;
    ASSERT_EQ(ZoomOutRatio(GetParam().ratio, &next), GetParam().changes);
    if (GetParam().changes) {
        EXPECT_FLOAT_EQ(next, GetParam().next);
    }
}

// 1.5 would double to 3 and is held at 2. A ratio already above the limit, 3, is reported as no
// change.
INSTANTIATE_TEST_SUITE_P(Steps, ZoomIn,
                         ::testing::Values(ZoomCase{0.25f, true, 0.5f}, ZoomCase{1.0f, true, 2.0f},
                                           ZoomCase{1.5f, true, 2.0f}, ZoomCase{2.0f, false, 0},
                                           ZoomCase{3.0f, false, 0}));
// 0.3 would halve to 0.15 and is held at 0.25; 0.1, already below the limit, is no change.
INSTANTIATE_TEST_SUITE_P(Steps, ZoomOut,
                         ::testing::Values(ZoomCase{2.0f, true, 1.0f}, ZoomCase{1.0f, true, 0.5f},
                                           ZoomCase{0.3f, true, 0.25f}, ZoomCase{0.25f, false, 0},
                                           ZoomCase{0.1f, false, 0}));

}  // namespace
