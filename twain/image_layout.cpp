// DG_IMAGE / DAT_IMAGELAYOUT: the frame is always the whole image, in pixels.
#include "handlers.h"
#include "image_request.h"

// No state test: the layout reads only the camera's size, in whatever state
// the source has a window.
TW_UINT16 HandleImageLayout(SourceContext& context, const Triplet& triplet) {
    switch (triplet.MSG) {
        case MSG_GET:
        case MSG_GETCURRENT:
        case MSG_GETDEFAULT: {
            PreviewPort* window = nullptr;
            int width = 0;
            int height = 0;
            const TW_UINT16 missing = OpenCameraForImage(context, TWCC_NODS, &window, &width, &height);
            if (missing != TWCC_SUCCESS) return FailImageRequest(context, missing);
            auto& layout = *static_cast<TW_IMAGELAYOUT*>(triplet.pData);
            layout.Frame.Left = WholeFix32(0);
            layout.Frame.Top = WholeFix32(0);
            layout.Frame.Right = WholeFix32(width);
            layout.Frame.Bottom = WholeFix32(height);
            layout.DocumentNumber = 0;
            layout.PageNumber = 0;
            layout.FrameNumber = 0;
            return TWRC_SUCCESS;
        }
        case MSG_SET:
        case MSG_RESET: return TWRC_SUCCESS;
        default: return Fail(context, TWCC_BADPROTOCOL);
    }
}
