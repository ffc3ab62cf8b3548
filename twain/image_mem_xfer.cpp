// DG_IMAGE / DAT_IMAGEMEMXFER: the whole image in one block, top row first,
// red-green-blue, enlarging the application's block when it is too small.
#include <windows.h>

#include "camera/camera_ops.h"
#include "handlers.h"
#include "image_request.h"
#include "preview/fill_frame.h"
#include "preview/preview_access.h"

namespace {

// The application's buffer as an address, enlarged to `size` when needed.
// A buffer handed over as a handle is locked for the copy and unlocked after.
struct AppBuffer {
    uint8_t* address = nullptr;
    HGLOBAL lockedHandle = nullptr;
};

bool PrepareBuffer(TW_MEMORY& memory, TW_UINT32 size, AppBuffer* buffer) {
    if (memory.Flags & TWMF_HANDLE) {
        HGLOBAL handle = memory.TheMem;
        if (handle == nullptr || GlobalSize(handle) == 0) return false;
        if (GlobalSize(handle) < size) {
            HGLOBAL grown = GlobalReAlloc(handle, size, GMEM_MOVEABLE | GMEM_ZEROINIT);
            if (grown == nullptr) return false;
            memory.TheMem = grown;
            memory.Length = size;
            handle = grown;
        }
        buffer->address = static_cast<uint8_t*>(GlobalLock(handle));
        buffer->lockedHandle = handle;
        return buffer->address != nullptr;
    }
    if (memory.Length < size) {
        HGLOBAL handle = GlobalHandle(memory.TheMem);
        if (handle == nullptr) return false;
        GlobalUnlock(handle);
        HGLOBAL grown = GlobalReAlloc(handle, size, GMEM_MOVEABLE | GMEM_ZEROINIT);
        if (grown == nullptr) {
            GlobalLock(handle);  // the application's block stays as it was
            return false;
        }
        memory.TheMem = GlobalLock(grown);
        if (memory.TheMem == nullptr) return false;
        memory.Length = size;
    }
    buffer->address = static_cast<uint8_t*>(memory.TheMem);
    return buffer->address != nullptr;
}

}  // namespace

// Every message transfers: applications of this source send MSG_GET and have
// always been answered so whatever they sent.
TW_UINT16 HandleImageMemXfer(SourceContext& context, const Triplet& triplet) {
    // TWCC_BADPROTOCOL out of state 6, not TWCC_SEQERROR: what applications of this source test for.
    if (context.state != kStateXferReady) return Fail(context, TWCC_BADPROTOCOL);
    PreviewPort* window = PreviewForImageRequest(context);
    if (window == nullptr) return Fail(context, TWCC_OPERATIONERROR);
    ImageResolution resolution = {};
    if (CameraGetImageResolution(window->CameraHandle(), &resolution) != 0)
        return Fail(context, TWCC_OPERATIONERROR);
    const int width = resolution.pairs[0].width;
    const int height = resolution.pairs[0].height;
    TW_UINT32 size = 0;
    const bool describable = PackedRgbBytes(width, height, &size);
    context.state = kStateTransferring;
    // A size that does not fit in 32 bits would describe, and allocate, a wrapped image.
    if (!describable) return Fail(context, TWCC_OPERATIONERROR);

    auto& xfer = *static_cast<TW_IMAGEMEMXFER*>(triplet.pData);
    xfer.Compression = 0;  // TWCP_NONE
    xfer.BytesPerRow = 3u * static_cast<TW_UINT32>(width);
    xfer.Columns = static_cast<TW_UINT32>(width);
    xfer.Rows = static_cast<TW_UINT32>(height);
    xfer.XOffset = 0;
    xfer.YOffset = 0;
    xfer.BytesWritten = size;
    if (size == 0) return TWRC_FAILURE;

    AppBuffer buffer;
    if (!PrepareBuffer(xfer.Memory, size, &buffer)) {
        if (buffer.lockedHandle != nullptr) GlobalUnlock(buffer.lockedHandle);
        return TWRC_FAILURE;
    }
    FrameDest dest{buffer.address, size, 3u * static_cast<size_t>(width), FrameOrder::TopDownRgb};
    // Without binning or a region the frames are of the first pair's size,
    // and a frame of another size is one from before a resolution change.
    // With them the frames are smaller than the image described, by design.
    if (&ImageSizePair(resolution) == &resolution.pairs[0]) {
        dest.imageWidth = width;
        dest.imageHeight = height;
    }
    const bool filled = window->FillFrame(dest);
    if (buffer.lockedHandle != nullptr) GlobalUnlock(buffer.lockedHandle);
    return filled ? TWRC_XFERDONE : TWRC_FAILURE;
}
