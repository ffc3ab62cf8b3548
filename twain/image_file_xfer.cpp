// DG_IMAGE / DAT_IMAGEFILEXFER: the frame written as a bitmap file under the
// name the application gave with DAT_SETUPFILEXFER, or "TWAIN.TMP" in the
// current folder when it gave none; never after the application's last name
// was refused.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "handlers.h"
#include "image_request.h"
#include "frames/dib.h"
#include "frames/fill_frame.h"
#include "frames/pixel_copy.h"
#include "preview/preview_access.h"

namespace {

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

bool WriteHeaders(HANDLE file, int width, int height, size_t imageBytes) {
    const DibInfoHeader info = MakeDibInfoHeader(width, height);
    DibFileHeader head = {};
    head.bfType = 0x4D42;  // "BM"
    head.bfOffBits = sizeof head + sizeof info;
    head.bfSize = static_cast<uint32_t>(head.bfOffBits + imageBytes);
    return WriteAll(file, &head, sizeof head) && WriteAll(file, &info, sizeof info);
}

// The bitmap's rows, written while the frame lock holds the frame. The
// frame buffer's rows are the bitmap's own where they need no padding, so
// they go to the file as they stand; padded rows go through a buffer of a
// few of them at a time, whose padding stays zero.
class BitmapRowsWriter final : public FrameReader {
public:
    BitmapRowsWriter(HANDLE file, int width, int height)
        : file_(file), width_(width), height_(height), stride_(DibRowStride(width)) {
        const size_t rowBytes = 3 * static_cast<size_t>(width);
        if (stride_ == rowBytes) return;
        rowsPerChunk_ = kChunkBytes / stride_ > 0 ? kChunkBytes / stride_ : 1;
        if (rowsPerChunk_ > static_cast<size_t>(height)) rowsPerChunk_ = static_cast<size_t>(height);
        chunk_ = new (std::nothrow) uint8_t[rowsPerChunk_ * stride_]();
    }
    ~BitmapRowsWriter() { delete[] chunk_; }
    BitmapRowsWriter(const BitmapRowsWriter&) = delete;
    BitmapRowsWriter& operator=(const BitmapRowsWriter&) = delete;

    bool Ready() const { return rowsPerChunk_ == 0 || chunk_ != nullptr; }
    bool Accepts(int width, int height) const override { return width == width_ && height == height_; }
    void ImageSize(int* width, int* height) const override {
        *width = width_;
        *height = height_;
    }
    bool Read(const uint8_t* frame, int width, int height) override {
        const size_t rowBytes = 3 * static_cast<size_t>(width);
        if (rowsPerChunk_ == 0) return WriteAll(file_, frame, rowBytes * static_cast<size_t>(height));
        for (size_t row = 0; row < static_cast<size_t>(height); row += rowsPerChunk_) {
            const size_t rows =
                static_cast<size_t>(height) - row < rowsPerChunk_ ? static_cast<size_t>(height) - row : rowsPerChunk_;
            CopyFrameRows(frame + row * rowBytes, width, static_cast<int>(rows), chunk_, stride_);
            if (!WriteAll(file_, chunk_, rows * stride_)) return false;
        }
        return true;
    }

private:
    static constexpr size_t kChunkBytes = 1024 * 1024;
    HANDLE file_;
    int width_;
    int height_;
    size_t stride_;
    size_t rowsPerChunk_ = 0;  // 0: rows without padding, written from the frame itself
    uint8_t* chunk_ = nullptr;
};

// The folder part of `path` ("." for a bare name), where the temporary file goes
// so that the final rename stays within one volume.
void FolderOf(const char* path, char* folder, size_t size) {
    const char* end = nullptr;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') end = p + 1;
    size_t length = end != nullptr ? static_cast<size_t>(end - path) : 0;
    if (length == 0) {
        CopyTwainString(folder, size, ".", 1);
        return;
    }
    if (length >= size) length = size - 1;
    memcpy(folder, path, length);
    folder[length] = '\0';
}

// Marks the open file for deletion at its close, or takes the mark back.
bool MarkForDeletion(HANDLE file, bool deleteAtClose) {
    FILE_DISPOSITION_INFO disposition;
    disposition.DeleteFile = deleteAtClose ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// A new file in `folder`, open for writing and marked for deletion, so that
// whatever ends the transfer before its rename (a failure, a killed process)
// leaves nothing behind and no later transfer has to guess which files are
// leftovers. Its name is new (CREATE_NEW): no other program's file is opened.
HANDLE CreateMarkedTemporary(const char* folder, char (&temporary)[MAX_PATH]) {
    static std::atomic<unsigned> lastNumber{0};
    const size_t length = strlen(folder);
    const char* separator = length > 0 && strchr("\\/:", folder[length - 1]) != nullptr ? "" : "\\";
    for (int attempt = 0; attempt < 16; ++attempt) {
        const unsigned number = ++lastNumber;
        const int written = snprintf(temporary, sizeof temporary, "%s%svexelor-%lx-%x.tmp", folder, separator,
                                     static_cast<unsigned long>(GetCurrentProcessId()), number);
        if (written < 0 || written >= static_cast<int>(sizeof temporary)) return INVALID_HANDLE_VALUE;
        // Shared for deletion only, which the rename over the final name needs while the file stays open.
        HANDLE file = CreateFileA(temporary, GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return INVALID_HANDLE_VALUE;
        }
        if (MarkForDeletion(file, true)) return file;
        CloseHandle(file);
        DeleteFileA(temporary);  // created just now by this call
        return INVALID_HANDLE_VALUE;
    }
    return INVALID_HANDLE_VALUE;
}

// Written under a temporary name first, so that an image that cannot be
// written whole never stands under the name the application waits for, and
// what stood there before stays until the rename.
bool WriteFrameFile(PreviewPort& window, int width, int height, const char* path) {
    const size_t imageBytes = DibImageBytes(width, height);
    if (imageBytes == 0) return false;
    char folder[MAX_PATH];
    FolderOf(path, folder, sizeof folder);
    char temporary[MAX_PATH];
    HANDLE file = CreateMarkedTemporary(folder, temporary);
    if (file == INVALID_HANDLE_VALUE) return false;
    BitmapRowsWriter rows(file, width, height);
    bool written = rows.Ready() && WriteHeaders(file, width, height, imageBytes) && window.ReadFrame(rows);
    // The mark goes only for the rename: until the image is whole, a killed process leaves nothing.
    written = written && MarkForDeletion(file, false);
    if (written && !MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING)) {
        MarkForDeletion(file, true);
        written = false;
    }
    CloseHandle(file);
    return written;
}

}  // namespace

TW_UINT16 HandleImageFileXfer(SourceContext& context, const Triplet& triplet) {
    if (context.state != kStateXferReady) return Fail(context, TWCC_SEQERROR);
    if (triplet.MSG != MSG_GET) return Fail(context, TWCC_BADPROTOCOL);
    if (context.transferFileRefused) return Fail(context, TWCC_SEQERROR);
    PreviewPort* window = nullptr;
    int width = 0;
    int height = 0;
    const TW_UINT16 missing = OpenCameraForImage(context, TWCC_OPERATIONERROR, &window, &width, &height);
    if (missing != TWCC_SUCCESS) return FailImageRequest(context, missing);
    const char* name = context.transferFile[0] != '\0' ? context.transferFile : kDefaultTransferFile;
    if (!WriteFrameFile(*window, width, height, name)) return Fail(context, TWCC_OPERATIONERROR);
    ChangeState(context, kStateTransferring);
    return TWRC_XFERDONE;
}
