// DG_IMAGE / DAT_IMAGENATIVEXFER: the frame as a packed bitmap in a global
// block (the manager's when it gave an allocator), which belongs to the
// application from then on.
#include <windows.h>

#include <cstring>

#include "records/application_memory.h"
#include "handlers.h"
#include "image_request.h"
#include "frames/dib.h"
#include "frames/fill_frame.h"
#include "preview/preview_access.h"

namespace {

// The image as a packed bitmap in a new block; TWCC_SUCCESS, or why not:
// no memory for the block (TWCC_LOWMEMORY), no frame of the image's size to
// copy (TWCC_OPERATIONERROR).
TW_UINT16 MakeBitmap(PreviewPort& window, int width, int height, HGLOBAL* bitmap) {
    *bitmap = nullptr;
    const size_t imageBytes = DibImageBytes(width, height);
    if (imageBytes == 0) return TWCC_OPERATIONERROR;
    HGLOBAL block = AllocateApplicationBitmap(sizeof(DibInfoHeader) + imageBytes);
    auto* bytes = block != nullptr ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (bytes == nullptr) {
        if (block != nullptr) GlobalFree(block);
        return TWCC_LOWMEMORY;
    }
    const DibInfoHeader header = MakeDibInfoHeader(width, height);
    memcpy(bytes, &header, sizeof header);
    const FrameDest dest{bytes + sizeof header, imageBytes, DibRowStride(width), FrameOrder::BottomUpBgr, width, height};
    const bool filled = window.FillFrame(dest);
    GlobalUnlock(block);
    if (!filled) {
        GlobalFree(block);
        return TWCC_OPERATIONERROR;
    }
    *bitmap = block;
    return TWCC_SUCCESS;
}

}  // namespace

TW_UINT16 HandleImageNativeXfer(SourceContext& context, const Triplet& triplet) {
    if (context.state != kStateXferReady) return Fail(context, TWCC_SEQERROR);
    if (triplet.MSG != MSG_GET) return Fail(context, TWCC_BADPROTOCOL);
    PreviewPort* window = nullptr;
    int width = 0;
    int height = 0;
    const TW_UINT16 missing = OpenCameraForImage(context, TWCC_OPERATIONERROR, &window, &width, &height);
    if (missing != TWCC_SUCCESS) return FailImageRequest(context, missing);
    HGLOBAL bitmap = nullptr;
    const TW_UINT16 failed = MakeBitmap(*window, width, height, &bitmap);
    if (failed != TWCC_SUCCESS) return FailImageRequest(context, failed);
    *static_cast<TW_HANDLE*>(triplet.pData) = bitmap;
    ChangeState(context, kStateTransferring);
    return TWRC_XFERDONE;
}
