// DG_IMAGE / DAT_IMAGEFILEXFER: the frame written as a bitmap file under the
// name the application gave with DAT_SETUPFILEXFER.
#include <windows.h>

#include <cstring>
#include <new>

#include "dib.h"
#include "fill_frame.h"
#include "twain/handlers.h"

namespace {

// WriteFile takes a 32-bit count and may write less than asked, so the data goes out in chunks of
// at most 1 GiB and each pass resumes after the bytes written. A successful call that wrote
// nothing counts as a failure, or the loop might never end.
bool WriteAll(HANDLE file, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, bytes, chunk, &written, nullptr) || written == 0) return false;
        bytes += written;
        size -= written;
    }
    return true;
}

bool WriteBitmapFile(CPreviewWin& window, const char* name) {
    int width = 0;
    int height = 0;
    if (!GetImageSize(window, &width, &height)) return false;
    const size_t imageBytes = DibImageBytes(width, height);
    if (imageBytes == 0) return false;
    uint8_t* pixels = new (std::nothrow) uint8_t[imageBytes];
    if (pixels == nullptr) return false;
    // Row padding that the fill leaves alone reaches the file as zeros.
    memset(pixels, 0, imageBytes);
    // The frame is complete in memory before CREATE_ALWAYS empties an existing file of that name,
    // so a failed fill leaves that file as it was.
    bool ok = FillFrame(window, FrameDest{pixels, imageBytes, DibRowStride(width), FrameOrder::BottomUpBgr});
    if (ok) {
        const DibInfoHeader info = MakeDibInfoHeader(width, height);
        DibFileHeader file = {};
        file.bfType = 0x4D42;  // "BM"
        file.bfOffBits = sizeof file + sizeof info;
        // For 640 x 480 this is 14 + 40 + 921600 = 921654; DibImageBytes caps the pixels so that
        // the sum fits 32 bits.
        file.bfSize = static_cast<uint32_t>(file.bfOffBits + imageBytes);
        HANDLE handle = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ok = handle != INVALID_HANDLE_VALUE;
        if (ok) {
            ok = WriteAll(handle, &file, sizeof file) && WriteAll(handle, &info, sizeof info) &&
                 WriteAll(handle, pixels, imageBytes);
            CloseHandle(handle);
        }
    }
    delete[] pixels;
    return ok;
}

}  // namespace

TW_UINT16 HandleImageFileXfer(SourceContext& context, const Triplet& triplet) {
    if (triplet.MSG != MSG_GET) return Fail(context, TWCC_BADPROTOCOL);
    if (context.state != kStateXferReady || context.previewWin == nullptr) return Fail(context, TWCC_SEQERROR);
    const char* name = TransferFileName(*context.previewWin);
    if (name == nullptr || name[0] == '\0') return Fail(context, TWCC_SEQERROR);
    if (!WriteBitmapFile(*context.previewWin, name)) return Fail(context, TWCC_OPERATIONERROR);
    // Reached only once the whole file is written; another MSG_GET in this state gets
    // TWCC_SEQERROR.
    context.state = kStateTransferring;
    return TWRC_XFERDONE;
}
