#include "image_request.h"

#include "camera/camera_records.h"
#include "handlers.h"
#include "frames/dib.h"
#include "frames/frame_exchange.h"
#include "frames/fill_frame.h"
#include "framework/diag_log.h"
#include "preview/preview_access.h"

namespace {

// The condition code of a failed open of the window's camera; 0 when none failed.
TW_UINT16 OpenFailureCode(const PreviewPort& window) {
    const int failure = window.OpenFailure();
    if (failure == 0) return 0;
    if (failure == CAMERA_STATUS_DEVICE_IS_OPENED) return TWCC_DENIED;
    if (failure == kStatusNoFrameBuffer) return TWCC_LOWMEMORY;
    return TWCC_CHECKDEVICEONLINE;
}

bool TransferPending(const SourceContext& context) {
    return context.state == kStateXferReady || context.state == kStateTransferring;
}

}  // namespace

PreviewPort* PreviewWithCameraOpen(SourceContext& context) {
    if (context.previewWin != nullptr && context.previewThread == GetCurrentThreadId())
        context.previewWin->OpenCameraNow();
    return context.previewWin;
}

TW_UINT16 OpenCameraForImage(SourceContext& context, TW_UINT16 noWindow, PreviewPort** window, int* width, int* height) {
    *window = PreviewWithCameraOpen(context);
    if (*window == nullptr) {
        DIAG_LOG("image request failed: the source is not enabled");
        return noWindow;
    }
    if (const TW_UINT16 failed = OpenFailureCode(**window)) {
        DIAG_LOG("image request failed: the camera did not open (status %d)", (*window)->OpenFailure());
        return failed;
    }
    // Closed by the window's own close sequence: no camera, and no frame of now.
    if ((*window)->CameraHandle() <= 0) {
        DIAG_LOG("image request failed: no camera is open (handle %d)", (*window)->CameraHandle());
        return noWindow;
    }
    // Asked every time, so that a camera that has gone is told even when the size is fixed.
    if (!GetImageSize((*window)->CameraHandle(), width, height)) {
        DIAG_LOG("image request failed: CameraGetImageResolution does not give the image's size");
        return TWCC_CHECKDEVICEONLINE;
    }
    if (TransferPending(context) && context.pendingImageWidth > 0) {
        *width = context.pendingImageWidth;
        *height = context.pendingImageHeight;
    } else if (TransferPending(context) && *width > 0 && *height > 0) {
        context.pendingImageWidth = *width;
        context.pendingImageHeight = *height;
    }
    return TWCC_SUCCESS;
}

TW_UINT16 FailImageRequest(SourceContext& context, TW_UINT16 conditionCode) {
    return conditionCode > TWCC_BADDEST ? FailWithLaterCode(context, conditionCode, TWCC_OPERATIONERROR)
                                        : Fail(context, conditionCode);
}

bool PackedRgbBytes(int width, int height, TW_UINT32* bytes) {
    *bytes = 0;
    if (width <= 0 || height <= 0) return true;
    // Multiplied in 64 bits so that the limit test sees the true size: 50000 × 50000 pixels give
    // 7,500,000,000 bytes, which 32 bits would wrap to a smaller, plausible number.
    const uint64_t size = 3ull * static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (size > kMaxDibImageBytes) return false;
    *bytes = static_cast<TW_UINT32>(size);
    return true;
}

TW_FIX32 WholeFix32(int value) {
    TW_FIX32 fix;
    fix.Whole = static_cast<TW_INT16>(value);
    fix.Frac = 0;
    return fix;
}
