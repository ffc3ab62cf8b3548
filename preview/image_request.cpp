#include "image_request.h"

#include "dib.h"
#include "preview_access.h"

CPreviewWin* PreviewForImageRequest(SourceContext& context) {
    if (context.previewWin != nullptr) OpenPreviewCamera(*context.previewWin);
    return context.previewWin;
}

TW_UINT32 PackedRgbBytes(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    const uint64_t bytes = 3ull * static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    return bytes <= kMaxDibImageBytes ? static_cast<TW_UINT32>(bytes) : 0;
}
