/*
 * Opens the preview's camera ahead of an image request and works out the byte count of a packed
 * 24-bit image.
 */
#include "image_request.h"

#include "dib.h"
#include "preview_access.h"

CPreviewWin* PreviewForImageRequest(SourceContext& context) {
    if (context.previewWin != nullptr) OpenPreviewCamera(*context.previewWin);
    return context.previewWin;
}

// An empty size succeeds with 0 bytes; only one above kMaxDibImageBytes fails, also leaving 0.
bool PackedRgbBytes(int width, int height, TW_UINT32* bytes) {
    *bytes = 0;
    if (width <= 0 || height <= 0) return true;
    const uint64_t size = 3ull * static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (size > kMaxDibImageBytes) return false;
    *bytes = static_cast<TW_UINT32>(size);
    return true;
}
