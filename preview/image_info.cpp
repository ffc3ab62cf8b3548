// DG_IMAGE / DAT_IMAGEINFO and DAT_IMAGELAYOUT: the image is the camera's
// current resolution, 24-bit RGB, uncompressed, with no physical resolution.
#include "fill_frame.h"
#include "image_request.h"
#include "twain/handlers.h"

namespace {

// Whole is a signed 16-bit field, so values up to 32767 come through unchanged.
TW_FIX32 WholeFix32(int value) {
    TW_FIX32 fix;
    fix.Whole = static_cast<TW_INT16>(value);
    fix.Frac = 0;
    return fix;
}

// Asking for the size can open the camera, through PreviewForImageRequest. A missing window and an
// unknown size both give false, which the handlers report as TWCC_NODS.
bool ImageSizeOf(SourceContext& context, int* width, int* height) {
    const CPreviewWin* window = PreviewForImageRequest(context);
    return window != nullptr && GetImageSize(*window, width, height);
}

}  // namespace

TW_UINT16 HandleImageInfo(SourceContext& context, const Triplet& triplet) {
    // The state is tested before the message, so a wrong message in a wrong state reports the
    // sequence error.
    if (context.state != kStateXferReady) return Fail(context, TWCC_SEQERROR);
    if (triplet.MSG != MSG_GET) return Fail(context, TWCC_BADPROTOCOL);
    int width = 0;
    int height = 0;
    // Fetched before pData is touched, so a failure leaves the application's structure as it was.
    if (!ImageSizeOf(context, &width, &height)) return Fail(context, TWCC_NODS);
    auto& info = *static_cast<TW_IMAGEINFO*>(triplet.pData);
    info.XResolution = WholeFix32(0);
    info.YResolution = WholeFix32(0);
    info.ImageWidth = width;
    info.ImageLength = height;
    info.SamplesPerPixel = 3;
    // Four entries of 8 for three samples: what applications of this source have always read.
    for (int i = 0; i < 8; ++i) info.BitsPerSample[i] = i < 4 ? 8 : 0;
    // Three samples of 8 bits, whatever the fourth entry above says.
    info.BitsPerPixel = 24;
    info.Planar = 0;
    info.PixelType = TWPT_RGB;
    info.Compression = 0;  // TWCP_NONE
    return TWRC_SUCCESS;
}

// Unlike HandleImageInfo, this answers in any state.
TW_UINT16 HandleImageLayout(SourceContext& context, const Triplet& triplet) {
    switch (triplet.MSG) {
        case MSG_GET:
        case MSG_GETCURRENT:
        case MSG_GETDEFAULT: {
            int width = 0;
            int height = 0;
            if (!ImageSizeOf(context, &width, &height)) return Fail(context, TWCC_NODS);
            auto& layout = *static_cast<TW_IMAGELAYOUT*>(triplet.pData);
            layout.Frame.Left = WholeFix32(0);
            layout.Frame.Top = WholeFix32(0);
            // The frame is given in pixels: a 1280 × 960 image has Right 1280.0 and Bottom 960.0.
            layout.Frame.Right = WholeFix32(width);
            layout.Frame.Bottom = WholeFix32(height);
            layout.DocumentNumber = 0;
            layout.PageNumber = 0;
            layout.FrameNumber = 0;
            return TWRC_SUCCESS;
        }
        case MSG_SET:
        // Accepted without reading pData; a later MSG_GET still reports the full size.
        case MSG_RESET: return TWRC_SUCCESS;  // the frame is always the whole image
        default: return Fail(context, TWCC_BADPROTOCOL);
    }
}
