/*
 * Stateless arithmetic on sizes and ratios; the zoom steps tell through their result whether they
 * wrote a new ratio.
 */
#include "display_scale.h"

namespace {

constexpr float kLargestZoom = 2.0f;
constexpr float kSmallestZoom = 0.25f;

}  // namespace

float DisplayScale(int displayWidth, int displayHeight, int frameWidth, int frameHeight) {
    const float horizontal = static_cast<float>(displayWidth) / static_cast<float>(frameWidth);
    const float vertical = static_cast<float>(displayHeight) / static_cast<float>(frameHeight);
    const float ratio = vertical < horizontal ? vertical : horizontal;
    // A 640 x 480 display of a 1280 x 960 frame has ratio 0.5 and gives 0.25.
    const float scale = ratio * ratio;
    return scale == 0.0f ? 1.0f : scale;
}

bool ZoomInRatio(float ratio, float* next) {
    if (ratio >= kLargestZoom) return false;
    *next = ratio * 2.0f;
    // 1.5 doubles to 3 and is cut to 2.
    if (*next > kLargestZoom) *next = kLargestZoom;
    return true;
}

bool ZoomOutRatio(float ratio, float* next) {
    if (ratio <= kSmallestZoom) return false;
    *next = ratio / 2.0f;
    if (*next < kSmallestZoom) *next = kSmallestZoom;
    return true;
}
