// DG_IMAGE / DAT_IMAGEINFO: the image is the camera's current resolution,
// 24-bit RGB, uncompressed, with no physical resolution.
#include "handlers.h"
#include "image_request.h"

TW_UINT16 HandleImageInfo(SourceContext& context, const Triplet& triplet) {
    if (context.state != kStateXferReady) return Fail(context, TWCC_SEQERROR);
    if (triplet.MSG != MSG_GET) return Fail(context, TWCC_BADPROTOCOL);
    PreviewPort* window = nullptr;
    int width = 0;
    int height = 0;
    const TW_UINT16 missing = OpenCameraForImage(context, TWCC_NODS, &window, &width, &height);
    if (missing != TWCC_SUCCESS) return FailImageRequest(context, missing);
    // A library that says no positive size has no image to describe.
    if (width <= 0 || height <= 0) return Fail(context, TWCC_OPERATIONERROR);
    auto& info = *static_cast<TW_IMAGEINFO*>(triplet.pData);
    info.XResolution = WholeFix32(0);
    info.YResolution = WholeFix32(0);
    info.ImageWidth = width;
    info.ImageLength = height;
    info.SamplesPerPixel = 3;
    // Four entries of 8 for three samples: what applications of this source have always read.
    for (int i = 0; i < 8; ++i) info.BitsPerSample[i] = i < 4 ? 8 : 0;
    info.BitsPerPixel = 24;
    info.Planar = 0;
    info.PixelType = TWPT_RGB;
    info.Compression = 0;  // TWCP_NONE
    return TWRC_SUCCESS;
}
