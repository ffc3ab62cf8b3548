/*
 * Chooses which of the three sizes in a camera's resolution record counts as the image size, and
 * logs all three beside the choice.
 */
#include "camera/camera_ops.h"
#include "fill_frame.h"
#include "framework/diag_log.h"

const ResolutionPair& ImageSizePair(const ImageResolution& resolution) {
    // A pair counts only with both sides positive: 640 x 0 is passed over. The first pair is
    // returned unchecked, so the result can be 0 x 0.
    for (int pair = 2; pair >= 1; --pair)
        if (resolution.pairs[pair].width > 0 && resolution.pairs[pair].height > 0) return resolution.pairs[pair];
    return resolution.pairs[0];
}

bool GetImageSize(int camera, int* width, int* height) {
    ImageResolution resolution = {};
    // On failure width and height are left untouched.
    if (CameraGetImageResolution(camera, &resolution) != 0) return false;
    const ResolutionPair& chosen = ImageSizePair(resolution);
    const ResolutionPair* pairs = resolution.pairs;
    DIAG_LOG("image %d x %d: CameraGetImageResolution gives the size %d x %d, binned size %d x %d, region of "
             "interest %d x %d",
             chosen.width, chosen.height, pairs[0].width, pairs[0].height, pairs[1].width, pairs[1].height,
             pairs[2].width, pairs[2].height);
    *width = chosen.width;
    *height = chosen.height;
    return true;
}
