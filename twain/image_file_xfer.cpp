// DG_IMAGE / DAT_IMAGEFILEXFER: the frame written as a bitmap file under the
// name the application gave with DAT_SETUPFILEXFER, or "TWAIN.TMP" in the
// current folder when it gave none; never after the application's last name
// was refused.
#include <windows.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "handlers.h"
#include "image_request.h"
#include "preview/dib.h"
#include "preview/fill_frame.h"
#include "preview/pixel_copy.h"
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

// The temporary files of this source's own naming ("vx", 1 to 4 hex digits,
// ".tmp") not written for kStaleTemporarySeconds: what a transfer killed
// halfway left. A transfer running now writes its file within moments and
// holds it open unshared, so that neither the age nor the delete takes it.
constexpr uint64_t kStaleTemporarySeconds = 10 * 60;
constexpr uint64_t kFileTimeTicksPerSecond = 10000000;

bool IsOwnTemporaryName(const char* name) {
    if (name[0] != 'v' || name[1] != 'x') return false;
    size_t digits = 0;
    while (isxdigit(static_cast<unsigned char>(name[2 + digits]))) ++digits;
    const char* suffix = name + 2 + digits;
    return digits >= 1 && digits <= 4 && (strcmp(suffix, ".tmp") == 0 || strcmp(suffix, ".TMP") == 0);
}

uint64_t Ticks(const FILETIME& time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

void RemoveStaleTemporaries(const char* folder) {
    char pattern[MAX_PATH];
    char path[MAX_PATH];
    const size_t length = strlen(folder);
    const char* separator = length > 0 && strchr("\\/:", folder[length - 1]) != nullptr ? "" : "\\";
    if (snprintf(pattern, sizeof pattern, "%s%svx*.tmp", folder, separator) >= static_cast<int>(sizeof pattern)) return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !IsOwnTemporaryName(found.cFileName)) continue;
        const uint64_t written = Ticks(found.ftLastWriteTime);
        if (written > Ticks(now) || Ticks(now) - written < kStaleTemporarySeconds * kFileTimeTicksPerSecond) continue;
        if (snprintf(path, sizeof path, "%s%s%s", folder, separator, found.cFileName) < static_cast<int>(sizeof path))
            DeleteFileA(path);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// Written under a temporary name first, so that an image that cannot be
// written whole never stands under the name the application waits for.
bool WriteFrameFile(PreviewPort& window, const char* path, char (&cleanedFolder)[MAX_PATH]) {
    int width = 0;
    int height = 0;
    if (!GetImageSize(window.CameraHandle(), &width, &height)) return false;
    const size_t imageBytes = DibImageBytes(width, height);
    if (imageBytes == 0) return false;
    char folder[MAX_PATH];
    FolderOf(path, folder, sizeof folder);
    if (strcmp(folder, cleanedFolder) != 0) {
        RemoveStaleTemporaries(folder);
        CopyTwainString(cleanedFolder, sizeof cleanedFolder, folder, sizeof folder);
    }
    char temporary[MAX_PATH];
    if (GetTempFileNameA(folder, "vx", 0, temporary) == 0) return false;
    HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool written = false;
    if (file != INVALID_HANDLE_VALUE) {
        BitmapRowsWriter rows(file, width, height);
        written = rows.Ready() && WriteHeaders(file, width, height, imageBytes) && window.ReadFrame(rows);
        written = CloseHandle(file) && written;
    }
    if (!written || !MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(temporary);
        return false;
    }
    return true;
}

}  // namespace

TW_UINT16 HandleImageFileXfer(SourceContext& context, const Triplet& triplet) {
    if (context.state != kStateXferReady) return Fail(context, TWCC_SEQERROR);
    if (triplet.MSG != MSG_GET) return Fail(context, TWCC_BADPROTOCOL);
    if (context.transferFileRefused) return Fail(context, TWCC_SEQERROR);
    PreviewPort* window = PreviewForImageRequest(context);
    if (window == nullptr) return Fail(context, TWCC_OPERATIONERROR);  // no camera, no frame
    const char* name = context.transferFile[0] != '\0' ? context.transferFile : kDefaultTransferFile;
    if (!WriteFrameFile(*window, name, context.cleanedFolder)) return FailWithoutCamera(context, TWCC_OPERATIONERROR);
    context.state = kStateTransferring;
    return TWRC_XFERDONE;
}
