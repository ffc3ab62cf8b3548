// DG_IMAGE / DAT_IMAGENATIVEXFER: the frame as a packed bitmap in a global
// block (the manager's when it gave an allocator), which belongs to the
// application from then on.
#include <windows.h>

#include <cstring>

#include "caps/application_memory.h"
#include "handlers.h"
#include "image_request.h"
#include "preview/dib.h"
#include "preview/fill_frame.h"
#include "preview/preview_access.h"

namespace {

// Builds the header and the pixel rows in one block. Each failure after the allocation frees the
// block, so the caller receives either a complete bitmap or null, never a block to clean up.
HGLOBAL MakeBitmap(PreviewPort& window) {
    int width = 0;
    int height = 0;
    if (!GetImageSize(window.CameraHandle(), &width, &height)) return nullptr;
    const size_t imageBytes = DibImageBytes(width, height);
    if (imageBytes == 0) return nullptr;
    HGLOBAL block = AllocateApplicationBitmap(sizeof(DibInfoHeader) + imageBytes);
    if (block == nullptr) return nullptr;
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
    if (bytes == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    const DibInfoHeader header = MakeDibInfoHeader(width, height);
    memcpy(bytes, &header, sizeof header);
    // Rows start right after the header, bottom row first, each padded to a multiple of four
    // bytes: 5 pixels take 15 bytes and a stride of 16. Width and height go along so that a frame
    // left from before a resolution change is not taken for this image.
    const FrameDest dest{bytes + sizeof header, imageBytes, DibRowStride(width), FrameOrder::BottomUpBgr, width, height};
    const bool filled = window.FillFrame(dest);
    GlobalUnlock(block);
    if (!filled) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

}  // namespace

TW_UINT16 HandleImageNativeXfer(SourceContext& context, const Triplet& triplet) {
    if (context.state != kStateXferReady) return Fail(context, TWCC_SEQERROR);
    if (triplet.MSG != MSG_GET) return Fail(context, TWCC_BADPROTOCOL);
    PreviewPort* window = PreviewForImageRequest(context);
    HGLOBAL bitmap = window != nullptr ? MakeBitmap(*window) : nullptr;
    // Null stands for a missing window as well as a failed bitmap; FailWithoutCamera copes with
    // both.
    if (bitmap == nullptr) return FailWithoutCamera(context, TWCC_OPERATIONERROR);
    *static_cast<TW_HANDLE*>(triplet.pData) = bitmap;
    // Set only once the handle is delivered, so this handler leaves a failed request in the ready
    // state, where it can be repeated.
    context.state = kStateTransferring;
    return TWRC_XFERDONE;
}
