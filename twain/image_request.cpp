/*
 * Shared groundwork of the image handlers: it gets the preview's camera opened, turns a failed
 * opening into a condition code and works out sizes. Opening comes first, because both the size
 * query and the failure code depend on its outcome.
 */
#include "image_request.h"

#include "camera/camera_records.h"
#include "handlers.h"
#include "preview/dib.h"
#include "preview/fill_frame.h"
#include "preview/preview_access.h"

PreviewPort* PreviewForImageRequest(SourceContext& context) {
    if (context.previewWin != nullptr) context.previewWin->OpenCameraNow();
    return context.previewWin;
}

TW_UINT16 FailWithoutCamera(SourceContext& context, TW_UINT16 conditionCode) {
    const int failure = context.previewWin != nullptr ? context.previewWin->OpenFailure() : 0;
    // Zero covers a missing window and a camera that did open; the caller's own code then
    // describes the failure better.
    if (failure == 0) return Fail(context, conditionCode);
    if (failure == CAMERA_STATUS_DEVICE_IS_OPENED) return FailWithLaterCode(context, TWCC_DENIED, TWCC_OPERATIONERROR);
    return FailWithLaterCode(context, TWCC_CHECKDEVICEONLINE, TWCC_OPERATIONERROR);
}

bool RequestImageSize(SourceContext& context, int* width, int* height) {
    const PreviewPort* window = PreviewForImageRequest(context);
    return window != nullptr && GetImageSize(window->CameraHandle(), width, height);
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
