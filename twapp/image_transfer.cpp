/*
 * Takes images from an open TWAIN source by native, memory or file transfer and writes them as
 * bitmap or PNG files, depending on the path's extension. Acquire negotiates the mechanism and
 * count, enables the source and loops: it waits for MSG_XFERREADY, lets TakeImage carry out one
 * transfer, and uses the pending count from MSG_ENDXFER to decide whether another follows without
 * a wait. The order of triplets is binding: image info, transfer, MSG_ENDXFER or MSG_RESET, then
 * disabling. Failures return false with their text in `error`.
 */
#include "image_transfer.h"

#include <cstring>

#include "bmp_file.h"
#include "capabilities.h"
#include "dib_pixels.h"
#include "png_file.h"
#include "twain_names.h"

namespace {

constexpr TW_UINT16 kDontCare16 = 0xFFFF;
constexpr TW_UINT32 kDontCare32 = 0xFFFFFFFF;
constexpr TW_UINT16 kCompressionNone = 0;
// Larger buffers or images than this are taken for a broken record.
constexpr uint64_t kMaxImageBytes = uint64_t{1} << 30;

// Always returns false, so a caller can report and leave in one statement. With a null `error` the
// text is dropped.
bool Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

TW_UINT32 MemXferBufferSize(const TW_SETUPMEMXFER& setup) {
    // The first usable size in this order wins; 0 and the don't-care value count as not given.
    // With Preferred 0xFFFFFFFF and MaxBufSize 65536 the result is 65536. When none is usable the
    // result is 0, which TransferMemory refuses.
    for (TW_UINT32 size : {setup.Preferred, setup.MaxBufSize, setup.MinBufSize})
        if (size != 0 && size != kDontCare32) return size;
    return 0;
}

// The application's block for memory transfers; the source may enlarge it
// and hand back a new address, which the block follows.
class MemXferBlock {
public:
    explicit MemXferBlock(TW_UINT32 size) : size_(size) {
        HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, size);
        // address_ stays null when either the allocation or the lock fails, so the creator has to
        // check address() before use.
        if (handle != nullptr) address_ = GlobalLock(handle);
        if (handle != nullptr && address_ == nullptr) GlobalFree(handle);
    }
    ~MemXferBlock() {
        if (address_ == nullptr) return;
        // The handle is looked up from the address because no handle is stored and Follow may have
        // switched to another block.
        HGLOBAL handle = GlobalHandle(address_);
        if (handle == nullptr) return;
        GlobalUnlock(handle);
        GlobalFree(handle);
    }
    MemXferBlock(const MemXferBlock&) = delete;
    MemXferBlock& operator=(const MemXferBlock&) = delete;

    void* address() const { return address_; }
    TW_UINT32 size() const { return size_; }
    void Follow(const TW_MEMORY& memory) {
        // From here on the destructor frees the new block; the former one is not released here. A
        // null address is possible and is refused by CheckStrip.
        address_ = memory.TheMem;
        size_ = memory.Length;
    }

private:
    TW_UINT32 size_;
    void* address_ = nullptr;
};

// A strip must lie within the block and the image, in uncompressed 24-bit rows.
bool CheckStrip(const TW_IMAGEMEMXFER& strip, const MemXferBlock& block, const BmpImage& image, std::string* error) {
    // Widened before multiplying: 65536 bytes times 65536 rows would be 0 in 32 bits and pass the
    // size test below.
    const uint64_t bytes = static_cast<uint64_t>(strip.BytesPerRow) * strip.Rows;
    if (block.address() == nullptr) return Fail(error, "the memory transfer left no buffer");
    if (strip.Compression != kCompressionNone)
        return Fail(error, "memory transfer strip is compressed (" + std::to_string(strip.Compression) + ")");
    if (strip.Rows == 0 || strip.Columns == 0) return Fail(error, "memory transfer strip without pixels");
    // A row needs three bytes per column and may be longer through padding. For 100 columns, 300
    // or 304 bytes per row are both accepted; 40 rows of 304 then need a block of at least 12160
    // bytes.
    if (static_cast<uint64_t>(strip.BytesPerRow) < 3ull * strip.Columns || bytes > block.size())
        return Fail(error, "memory transfer strip of " + std::to_string(strip.Rows) + " rows of " +
                               std::to_string(strip.BytesPerRow) + " bytes does not fit its block of " +
                               std::to_string(block.size()) + " bytes");
    // The sums are made in 64 bits, since an offset of 0xFFFFFFFF plus one row would wrap to 0 and
    // seem to lie inside the image.
    if (static_cast<uint64_t>(strip.YOffset) + strip.Rows > image.height() ||
        static_cast<uint64_t>(strip.XOffset) + strip.Columns > image.width())
        return Fail(error, "memory transfer strip lies outside the " + std::to_string(image.width()) + " x " +
                               std::to_string(image.height()) + " image");
    return true;
}

DWORD FileSize(const std::string& path, bool& exists) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    exists = GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) != 0;
    // 0 is returned for a missing file as well as an empty one; `exists` tells them apart.
    return exists ? data.nFileSizeLow : 0;
}

bool TransferFileAsBmp(DsmSession& session, const std::string& path, std::string* error) {
    char fullPath[MAX_PATH];
    // The path is made absolute so that the result does not depend on how the source resolves
    // relative names.
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof fullPath, fullPath, nullptr);
    // SetTwainText would cut a longer name silently, and the file would land elsewhere. When
    // fullPath is too small the function returns the size it needs, which this same test catches
    // because the TWAIN field is shorter than the buffer.
    if (length == 0 || length >= sizeof(TW_STR255)) return Fail(error, "file name too long for a transfer: " + path);
    // An old file of that name must not pass for the transfer's result.
    DeleteFileA(fullPath);
    TW_SETUPFILEXFER setup = {};
    SetTwainText(setup.FileName, fullPath);
    setup.Format = TWFF_BMP;
    setup.VRefNum = 0;
    if (session.Source(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup) != TWRC_SUCCESS)
        return Fail(error, session.lastError());
    // This triplet carries no data, as the file was named in the setup. Its success code is
    // TWRC_XFERDONE, so even TWRC_SUCCESS counts as a failure here.
    if (session.Source(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr, {TWRC_XFERDONE}) != TWRC_XFERDONE)
        return Fail(error, session.lastError());
    bool exists = false;
    // The source's word is not enough: the file must exist and have content.
    if (FileSize(fullPath, exists) == 0)
        return Fail(error, std::string("the source reported the file transfer done but ") +
                               (exists ? "left " : "did not write ") + fullPath + (exists ? " empty" : ""));
    return true;
}

}  // namespace

bool ParseMechanism(const std::string& text, TransferMechanism& mechanism) {
    // Compares with the names MechanismName gives, so each spelling is kept in one place. An
    // unknown text leaves `mechanism` unchanged.
    for (TransferMechanism candidate : {TransferMechanism::Native, TransferMechanism::Memory, TransferMechanism::File})
        if (text == MechanismName(candidate)) {
            mechanism = candidate;
            return true;
        }
    return false;
}

const char* MechanismName(TransferMechanism mechanism) {
    switch (mechanism) {
        case TransferMechanism::Native: return "native";
        case TransferMechanism::Memory: return "memory";
        case TransferMechanism::File: return "file";
    }
    return "?";
}

bool WaitForTransferReady(DsmSession& session, DWORD timeoutMs, std::string* error) {
    // The wait consumes the announcement, so a second call waits for a new one.
    switch (session.WaitForSourceMessage(timeoutMs)) {
        case MSG_XFERREADY: return true;
        case MSG_CLOSEDSREQ: return Fail(error, "the source asked to be closed (MSG_CLOSEDSREQ) before a transfer");
        default: return Fail(error, "no MSG_XFERREADY from the source within " + std::to_string(timeoutMs) + " ms");
    }
}

bool ReadImageInfo(DsmSession& session, TW_IMAGEINFO& info, std::string* error) {
    info = TW_IMAGEINFO{};
    // Needs an announced transfer: TWAIN answers this query between MSG_XFERREADY and the end of
    // the transfer.
    if (session.Source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS)
        return Fail(error, session.lastError());
    return true;
}

bool TransferNative(DsmSession& session, const std::string& path, std::string* error) {
    // After TWRC_XFERDONE the memory handle belongs to the application, so the paths below free it
    // whether or not the image could be written.
    TW_HANDLE bitmap = nullptr;
    const TW_UINT16 rc = session.Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap, {TWRC_XFERDONE});
    if (rc != TWRC_XFERDONE) return Fail(error, session.lastError());
    const void* dib = bitmap != nullptr ? GlobalLock(bitmap) : nullptr;
    if (dib == nullptr) {
        if (bitmap != nullptr) GlobalFree(bitmap);
        return Fail(error, "the native transfer handed over no usable memory block");
    }
    // GlobalSize bounds what the writers may read. It can exceed the bitmap's own size, because
    // allocations may be rounded up.
    const bool written = HasPngExtension(path) ? WritePackedDibAsPng(path, dib, GlobalSize(bitmap), error)
                                               : WritePackedDib(path, dib, GlobalSize(bitmap), error);
    // Only now, since `dib` points into the locked block until the writer has finished.
    GlobalUnlock(bitmap);
    GlobalFree(bitmap);
    return written;
}

bool TransferMemory(DsmSession& session, const TW_IMAGEINFO& info, const std::string& path, std::string* error) {
    // The whole image is allocated before the first strip, so both dimensions must be known; TWAIN
    // lets a source report -1 for an unknown one. The test also protects the unsigned arithmetic
    // below, where a negative value would become huge.
    if (info.ImageWidth <= 0 || info.ImageLength <= 0 || info.BitsPerPixel != 24)
        return Fail(error, "memory transfers are taken as 24-bit colour; the source describes " +
                               std::to_string(info.ImageWidth) + " x " + std::to_string(info.ImageLength) + ", " +
                               std::to_string(info.BitsPerPixel) + " bits per pixel");
    // The leading 3ull makes the product 64 bits wide. An image of 20000 x 20000 needs
    // 1,200,000,000 bytes and is refused, as the limit is 1,073,741,824.
    if (3ull * info.ImageWidth * info.ImageLength > kMaxImageBytes) return Fail(error, "image too large");
    TW_SETUPMEMXFER setup = {};
    if (session.Source(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS)
        return Fail(error, session.lastError());
    const TW_UINT32 bufferSize = MemXferBufferSize(setup);
    if (bufferSize == 0 || bufferSize > kMaxImageBytes)
        return Fail(error, "DAT_SETUPMEMXFER gave no usable buffer size (preferred " +
                               std::to_string(setup.Preferred) + ")");
    MemXferBlock block(bufferSize);
    if (block.address() == nullptr) return Fail(error, "no memory for a transfer buffer of " +
                                                           std::to_string(bufferSize) + " bytes");
    BmpImage image(static_cast<uint32_t>(info.ImageWidth), static_cast<uint32_t>(info.ImageLength));
    uint64_t rowsReceived = 0;
    for (;;) {
        TW_IMAGEMEMXFER strip;
        // Fields start as don't-care so that one left unfilled is noticed: CheckStrip refuses
        // 0xFFFF as a compression, and an offset of 0xFFFFFFFF lies outside the image.
        strip.Compression = kDontCare16;
        strip.BytesPerRow = strip.Columns = strip.Rows = kDontCare32;
        strip.XOffset = strip.YOffset = strip.BytesWritten = kDontCare32;
        // The flags say that the application owns the memory and that TheMem is a pointer, not a
        // handle. The record is rebuilt on each pass because the block may have moved or grown in
        // the one before.
        strip.Memory = {TWMF_APPOWNS | TWMF_POINTER, block.size(), block.address()};
        const TW_UINT16 rc =
            session.Source(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip, {TWRC_SUCCESS, TWRC_XFERDONE});
        // Done before the result is looked at, so that the destructor frees the current block even
        // when the transfer has failed.
        if (strip.Memory.TheMem != block.address()) block.Follow(strip.Memory);
        if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) return Fail(error, session.lastError());
        if (!CheckStrip(strip, block, image, error)) return false;
        const auto* rows = static_cast<const uint8_t*>(block.address());
        // Rows are placed by the strip's own offsets, so strips may arrive in any order and tiles
        // narrower than the image work too.
        for (TW_UINT32 r = 0; r < strip.Rows; ++r)
            image.PutRgbRow(strip.YOffset + r, strip.XOffset, rows + static_cast<size_t>(r) * strip.BytesPerRow,
                            strip.Columns);
        rowsReceived += strip.Rows;
        if (rc == TWRC_XFERDONE) break;
        // Strips that keep coming past the image's end would never finish.
        if (rowsReceived > static_cast<uint64_t>(image.height()) * image.width())
            return Fail(error, "the memory transfer does not end");
    }
    // Nothing is written before the last strip, so a transfer that breaks off leaves an existing
    // file at `path` alone.
    return HasPngExtension(path) ? image.WritePng(path, error) : image.Write(path, error);
}

bool TransferFile(DsmSession& session, const std::string& path, std::string* error) {
    if (!HasPngExtension(path)) return TransferFileAsBmp(session, path, error);
    // Sources write files in the formats they offer; a bitmap is the one
    // every source here writes, so it is asked for and converted.
    const std::string bmpPath = path + ".bmp";
    // For "scan.png" the bitmap is "scan.png.bmp". The check must come first, because
    // TransferFileAsBmp deletes whatever has the name it is given.
    if (GetFileAttributesA(bmpPath.c_str()) != INVALID_FILE_ATTRIBUTES)
        return Fail(error, bmpPath + " is in the way of the file transfer's bitmap; it is not overwritten");
    const bool transferred = TransferFileAsBmp(session, bmpPath, error);
    const bool converted = transferred && ConvertBmpFileToPng(bmpPath, path, error);
    // The bitmap is removed whether or not the transfer and the conversion worked, including a
    // partial file from a failed transfer.
    DeleteFileA(bmpPath.c_str());
    return converted;
}

bool EndTransfer(DsmSession& session, std::string* error) {
    TW_PENDINGXFERS pending = {};
    if (session.Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS)
        return Fail(error, session.lastError());
    // Any other count, including 0xFFFF for an unknown number, means the source still offers
    // images. They have to be discarded with MSG_RESET before it can be disabled.
    if (pending.Count == 0) return true;
    pending = TW_PENDINGXFERS{};
    if (session.Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending) != TWRC_SUCCESS)
        return Fail(error, session.lastError());
    return true;
}

std::string NumberedImagePath(const std::string& path, int number) {
    const size_t folderEnd = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    // A dot counts as the start of an extension when it belongs to the file name and does not
    // directly follow the last slash. With number 2, "out/scan.png" becomes "out/scan-2.png",
    // "a.b/scan" becomes "a.b/scan-2" and "out/.png" becomes "out/.png-2".
    const bool hasExtension = dot != std::string::npos && (folderEnd == std::string::npos || dot > folderEnd + 1);
    const size_t at = hasExtension ? dot : path.size();
    return path.substr(0, at) + "-" + std::to_string(number) + path.substr(at);
}

namespace {

// One announced image into `path`: its description, the transfer and its
// end, with the number of transfers the source still has pending.
bool TakeImage(DsmSession& session, const AcquireOptions& options, const std::string& path, const NoteSink& note,
               TW_UINT16& pending, std::string* error) {
    // The source's messages are served during the pause, and an announcement that arrives
    // meanwhile is kept for the next wait.
    if (options.settleMs > 0) session.PumpMessages(options.settleMs);
    TW_IMAGEINFO info = {};
    bool transferred = ReadImageInfo(session, info, error);
    if (transferred) {
        note("image " + std::to_string(info.ImageWidth) + " x " + std::to_string(info.ImageLength) + ", " +
             std::to_string(info.BitsPerPixel) + " bits per pixel");
        switch (options.mechanism) {
            case TransferMechanism::Native: transferred = TransferNative(session, path, error); break;
            case TransferMechanism::Memory: transferred = TransferMemory(session, info, path, error); break;
            case TransferMechanism::File: transferred = TransferFile(session, path, error); break;
        }
    }
    if (!transferred) {
        // The refused transfer is dropped; its own failure is the one reported.
        TW_PENDINGXFERS dropped = {};
        // The raw call leaves the session's last error as the transfer set it, and its own result
        // is ignored.
        session.CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &dropped);
        return false;
    }
    note("image written to " + path);
    TW_PENDINGXFERS ended = {};
    // A failure here reports the image as not taken although its file is already on disk, and
    // `pending` keeps its former value.
    if (session.Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &ended) != TWRC_SUCCESS)
        return Fail(error, session.lastError());
    pending = ended.Count;
    return true;
}

// "2 of 3 images taken", or "2 images taken" when the source decides how many.
std::string Progress(int taken, int count) {
    return std::to_string(taken) + (count == -1 ? "" : " of " + std::to_string(count)) +
           (taken == 1 && count == -1 ? " image taken" : " images taken");
}

}  // namespace

bool Acquire(DsmSession& session, const AcquireOptions& options, const NoteSink& note, std::string* error) {
    // These settings are made before Enable because TWAIN negotiates capabilities while the source
    // is open but not yet enabled.
    const TW_UINT16 mechanism = options.mechanism == TransferMechanism::Native   ? TWSX_NATIVE
                                : options.mechanism == TransferMechanism::Memory ? TWSX_MEMORY
                                                                                 : TWSX_FILE;
    // The transfer triplet decides in the end; a source that does not
    // negotiate these can still deliver.
    if (!SetOneValue(session, ICAP_XFERMECH, TWTY_UINT16, mechanism))
        note("warning: ICAP_XFERMECH not set: " + session.lastError());
    // A count of -1, for as many images as the source has, becomes 0xFFFF, the same bits as -1 in
    // TWTY_INT16.
    if (!SetOneValue(session, CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT16>(options.count)))
        note("warning: CAP_XFERCOUNT not set to " + std::to_string(options.count) + ": " + session.lastError());
    CapabilityReply pixelType;
    if (GetCapability(session, ICAP_PIXELTYPE, MSG_GETCURRENT, pixelType))
        note("ICAP_PIXELTYPE: " + FormatReply(pixelType));

    if (!session.Enable(options.showUI)) return Fail(error, session.lastError());
    note(std::string("source enabled") + (options.showUI ? " with its user interface" : " without user interface"));

    bool ok = true;
    int taken = 0;
    TW_UINT16 pending = 0;
    TW_UINT16 announced = session.WaitForSourceMessage(options.timeoutMs);
    for (;;) {
        const std::string progress = Progress(taken, options.count);
        if (announced == MSG_CLOSEDSREQ) {
            // Being closed before the first image is a failure. After at least one image it ends
            // the run normally, even when fewer than the requested number were taken.
            if (taken == 0) ok = Fail(error, "the source asked to be closed (MSG_CLOSEDSREQ) before a transfer");
            else note("the source asked to be closed (MSG_CLOSEDSREQ): " + progress);
            break;
        }
        if (announced != MSG_XFERREADY) {
            // A timeout after some images is judged by the request: with a fixed count the missing
            // ones make it a failure, while with -1 it is simply the end.
            if (taken == 0)
                ok = Fail(error, "no MSG_XFERREADY from the source within " + std::to_string(options.timeoutMs) + " ms");
            else if (options.count != -1)
                ok = Fail(error, "no further MSG_XFERREADY from the source within " +
                                     std::to_string(options.timeoutMs) + " ms: " + progress);
            else
                note("no further MSG_XFERREADY within " + std::to_string(options.timeoutMs) + " ms: " + progress);
            break;
        }
        note("the source announced a transfer (MSG_XFERREADY)");
        // A single image keeps the given name. Otherwise numbering starts at 1, so a count of 3
        // with "scan.png" gives "scan-1.png" to "scan-3.png".
        const std::string path = options.count == 1 ? options.outPath : NumberedImagePath(options.outPath, taken + 1);
        if (!TakeImage(session, options, path, note, pending, error)) {
            if (options.count != 1 && error) *error = "image " + std::to_string(taken + 1) + ": " + *error;
            ok = false;
            // TakeImage sets the count only on success, so it would still be the one from the
            // previous image.
            pending = 0;
            break;
        }
        ++taken;
        // With a count of -1 this never matches, and the loop ends through one of the other exits.
        if (taken == options.count) break;
        // A pending transfer follows at once; otherwise only the user can
        // bring another image, by capturing again in the source's window.
        if (pending != 0) {
            // The source does not announce a pending transfer again, so waiting would run into the
            // timeout; the loop goes on as if MSG_XFERREADY had come.
            announced = MSG_XFERREADY;
            continue;
        }
        // Without an interface the run ends here with success even when short of the count, for
        // example after 2 of 3 images; the note tells how many were taken.
        if (!options.showUI) {
            note("the source has no further transfer pending: " + Progress(taken, options.count));
            break;
        }
        announced = session.WaitForSourceMessage(options.timeoutMs);
    }
    // Transfers the source still offers beyond the count are dropped.
    if (ok && pending != 0) {
        TW_PENDINGXFERS dropped = {};
        // This also takes the source out of its transfer state, which MSG_DISABLEDS requires.
        if (session.Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &dropped) != TWRC_SUCCESS) {
            if (error) *error = session.lastError();
            ok = false;
        }
    }
    // Runs after failures too, so the source is not left enabled. Its own error text is used only
    // if nothing failed earlier, which keeps the first cause in `error`.
    if (session.enabled() && !session.Disable()) {
        if (ok && error) *error = session.lastError();
        ok = false;
    }
    return ok;
}
