#include "camera/camera_ops.h"
#include "fill_frame.h"
#include "preview_access.h"

bool GetImageSize(const CPreviewWin& window, int* width, int* height) {
    ImageResolution resolution = {};
    if (CameraGetImageResolution(PreviewCameraHandle(window), &resolution) != 0) return false;
    const ResolutionPair* chosen = &resolution.pairs[0];
    for (int pair = 2; pair >= 1; --pair) {
        if (resolution.pairs[pair].width > 0 && resolution.pairs[pair].height > 0) {
            chosen = &resolution.pairs[pair];
            break;
        }
    }
    *width = chosen->width;
    *height = chosen->height;
    return true;
}
