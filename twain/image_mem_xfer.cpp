// DG_IMAGE / DAT_IMAGEMEMXFER: the whole image in one block, top row first,
// red-green-blue, enlarging the application's block when it is too small and
// the source can tell it is a block it may move.
#include <windows.h>

#include "handlers.h"
#include "image_request.h"
#include "frames/fill_frame.h"
#include "preview/preview_access.h"

namespace {

// The application's buffer as the source found it. `Length` is only the
// application's word: of a global block the source believes no more than
// the block's own size.
struct AppBuffer {
    uint8_t* address = nullptr;
    TW_UINT32 usable = 0;
    HGLOBAL handle = nullptr;  // null: memory that is no global block
    bool byHandle = false;     // handed over as a handle, locked here for the copy
    // A fixed block cannot be told from other heap memory, so only a
    // moveable one is ever reallocated.
    bool moveable = false;
};

TW_UINT32 Smaller(TW_UINT32 length, SIZE_T blockBytes) {
    return blockBytes < length ? static_cast<TW_UINT32>(blockBytes) : length;
}

// False, with nothing locked, for memory the source cannot write into: a
// null address, a handle that is no block, a block's handle given as its address.
bool FindBuffer(const TW_MEMORY& memory, AppBuffer* buffer) {
    if (memory.Flags & TWMF_HANDLE) {
        HGLOBAL handle = memory.TheMem;
        const SIZE_T blockBytes = handle != nullptr ? GlobalSize(handle) : 0;
        if (blockBytes == 0) return false;
        auto* address = static_cast<uint8_t*>(GlobalLock(handle));
        if (address == nullptr) return false;
        *buffer = {address, Smaller(memory.Length, blockBytes), handle, true, address != handle};
        return true;
    }
    auto* address = static_cast<uint8_t*>(memory.TheMem);
    if (address == nullptr) return false;
    HGLOBAL handle = GlobalHandle(address);
    if (handle == nullptr) {
        // A moveable block's handle locks to data elsewhere; writing at it
        // would overwrite the system's own record of the block.
        void* data = GlobalLock(address);
        if (data != nullptr) GlobalUnlock(address);
        if (data != nullptr && data != address) return false;
        *buffer = {address, memory.Length, nullptr, false, false};
        return true;
    }
    void* blockAddress = GlobalLock(handle);
    if (blockAddress != nullptr) GlobalUnlock(handle);
    if (blockAddress != address) return false;
    *buffer = {address, Smaller(memory.Length, GlobalSize(handle)), handle, false, address != handle};
    return true;
}

// Reallocates the application's moveable block to `size` and reports its new
// address and length. A handle the application keeps locked is not moved:
// its address would die under it unseen.
bool EnlargeBuffer(TW_MEMORY& memory, TW_UINT32 size, AppBuffer* buffer, TW_UINT16* condition) {
    *condition = TWCC_BADVALUE;
    if (buffer->handle == nullptr || !buffer->moveable) return false;
    if (buffer->byHandle) {
        // One of the locks is the source's own.
        if ((GlobalFlags(buffer->handle) & GMEM_LOCKCOUNT) > 1) return false;
        GlobalUnlock(buffer->handle);
        buffer->address = nullptr;
    } else {
        GlobalUnlock(buffer->handle);
    }
    *condition = TWCC_SUCCESS;
    HGLOBAL grown = GlobalReAlloc(buffer->handle, size, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (grown == nullptr) {
        // The application's block stays as it was, with its locks.
        if (!buffer->byHandle) GlobalLock(buffer->handle);
        buffer->handle = nullptr;
        return false;
    }
    buffer->handle = grown;
    buffer->address = static_cast<uint8_t*>(GlobalLock(grown));
    memory.TheMem = buffer->byHandle ? grown : buffer->address;
    memory.Length = size;
    if (buffer->address == nullptr) {
        buffer->handle = nullptr;
        return false;
    }
    buffer->usable = size;
    return true;
}

}  // namespace

// Every message transfers: applications of this source send MSG_GET and have
// always been answered so whatever they sent.
TW_UINT16 HandleImageMemXfer(SourceContext& context, const Triplet& triplet) {
    // TWCC_BADPROTOCOL out of state 6, not TWCC_SEQERROR: what applications of this source test for.
    if (context.state != kStateXferReady) return Fail(context, TWCC_BADPROTOCOL);
    auto& xfer = *static_cast<TW_IMAGEMEMXFER*>(triplet.pData);
    // The size DAT_IMAGEINFO gives, binned or cropped frames included.
    PreviewPort* window = nullptr;
    int width = 0;
    int height = 0;
    const TW_UINT16 missing = OpenCameraForImage(context, TWCC_OPERATIONERROR, &window, &width, &height);
    if (missing != TWCC_SUCCESS) return FailImageRequest(context, missing);
    TW_UINT32 size = 0;
    const bool describable = PackedRgbBytes(width, height, &size);
    ChangeState(context, kStateTransferring);
    xfer.Compression = 0;  // TWCP_NONE
    xfer.XOffset = 0;
    xfer.YOffset = 0;
    // Nothing is reported written until the image is.
    xfer.BytesWritten = 0;
    // A size that does not fit in 32 bits would describe, and allocate, a
    // wrapped image; a side that is not positive describes none.
    if (!describable || size == 0) {
        xfer.BytesPerRow = xfer.Columns = xfer.Rows = 0;
        return Fail(context, TWCC_OPERATIONERROR);
    }

    xfer.BytesPerRow = 3u * static_cast<TW_UINT32>(width);
    xfer.Columns = static_cast<TW_UINT32>(width);
    xfer.Rows = static_cast<TW_UINT32>(height);

    AppBuffer buffer;
    if (!FindBuffer(xfer.Memory, &buffer)) return Fail(context, TWCC_BADVALUE);
    if (buffer.usable < size) {
        TW_UINT16 condition = TWCC_SUCCESS;
        if (!EnlargeBuffer(xfer.Memory, size, &buffer, &condition)) {
            if (buffer.byHandle && buffer.handle != nullptr) GlobalUnlock(buffer.handle);
            // The application's block could not be enlarged.
            return Fail(context, condition == TWCC_SUCCESS ? TWCC_LOWMEMORY : condition);
        }
    }
    FrameDest dest{buffer.address, size, 3u * static_cast<size_t>(width), FrameOrder::TopDownRgb};
    // A frame of another size is one from before a resolution change.
    dest.imageWidth = width;
    dest.imageHeight = height;
    const bool filled = window->FillFrame(dest);
    if (buffer.byHandle) GlobalUnlock(buffer.handle);
    // No frame of the image's size to copy.
    if (!filled) return Fail(context, TWCC_OPERATIONERROR);
    xfer.BytesWritten = size;
    return TWRC_XFERDONE;
}
