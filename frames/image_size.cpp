#include "camera/camera_ops.h"
#include "fill_frame.h"

const ResolutionPair& ImageSizePair(const ImageResolution& resolution) {
    for (int pair = 2; pair >= 1; --pair)
        if (resolution.pairs[pair].width > 0 && resolution.pairs[pair].height > 0) return resolution.pairs[pair];
    return resolution.pairs[0];
}

bool GetImageSize(int camera, int* width, int* height) {
    ImageResolution resolution = {};
    if (CameraGetImageResolution(camera, &resolution) != 0) return false;
    const ResolutionPair& chosen = ImageSizePair(resolution);
    *width = chosen.width;
    *height = chosen.height;
    return true;
}
