// The native, memory and file transfers: what reaches the application, byte for byte.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frames/dib.h"
#include "source_fixture.h"
#include "temp_files.h"

#if !defined(_WIN32)
#include <dirent.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <ctime>

#include "stand_in_control.h"
#endif

namespace {

// Every test here starts from a session that is ready to transfer and then disturbs one thing, so
// a failure points at the transfer and not at the set-up. The name FileTransfer further down is an
// alias of this same fixture.
class Transfer : public SourceFixture {
protected:
    // Sets the size the camera reports and the size of the frame in the window to the same values.
    // Tests of a mismatch change one of the two afterwards. Only the first resolution pair is
    // written, so a test that fills the others has to reset them itself before calling this again.
    void Ready(int width, int height) {
        Enter(kStateXferReady, 9);
        camera->resolution.pairs[0] = {width, height};
        SetPatternFrame(fakeWindow(), width, height);
    }
    FakePreviewWindow& window() { return fakeWindow(); }
};

// A successful native transfer moves the session to state 7 and leaves the application owning the
// block, which is why the test frees it.
TEST_F(Transfer, NativeBitmapPadsRowsToFourBytes) {
    Ready(1278, 960);
    TW_HANDLE handle = nullptr;
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
    EXPECT_EQ(context().state, kStateTransferring);
    ASSERT_NE(handle, nullptr);
    // 1278 pixels take 3834 bytes, which rounds up to 3836 as the next multiple of four, so each
    // row ends in two bytes of padding.
    const size_t stride = 3836;
    // The block holds the 40-byte information header and the rows, with no file header in front:
    // 40 + 3836 * 960 = 3682600 bytes.
    EXPECT_EQ(GlobalSize(handle), 40 + stride * 960);
    auto* bytes = static_cast<const uint8_t*>(GlobalLock(handle));
    DibInfoHeader header;
    memcpy(&header, bytes, sizeof header);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 1278);
    // A positive height means the rows run from the bottom up, so the first row after the header
    // is the lowest row of the picture.
    EXPECT_EQ(header.biHeight, 960);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biCompression, 0u);
    EXPECT_EQ(header.biSizeImage, stride * 960);
    EXPECT_EQ(header.biXPelsPerMeter, 0);
    EXPECT_EQ(header.biClrUsed, 0u);
    const uint8_t* pixels = bytes + 40;
    // The first, second, a middle and the last row are enough to show a wrong stride, since an
    // error of one byte per row adds up with the row number.
    for (int row : {0, 1, 479, 959}) {
        for (int x : {0, 1, 700, 1277})
            for (int c = 0; c < 3; ++c) ASSERT_EQ(pixels[row * stride + x * 3 + c], PatternByte(row, x, c));
        // The last pixel, x = 1277, ends at byte 3833, so these two offsets are the whole padding
        // of the row.
        EXPECT_EQ(pixels[row * stride + 3834], 0);
        EXPECT_EQ(pixels[row * stride + 3835], 0);
    }
    GlobalUnlock(handle);
    GlobalFree(handle);
}

TEST_F(Transfer, NativeBitmapOfAWidthDivisibleByFourHasNoPadding) {
    Ready(640, 4);
    TW_HANDLE handle = nullptr;
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
    // 640 * 3 = 1920 is already a multiple of four, so the size is 40 + 1920 * 4 = 7720 bytes.
    EXPECT_EQ(GlobalSize(handle), 40u + 640 * 3 * 4);
    auto* bytes = static_cast<const uint8_t*>(GlobalLock(handle));
    // Without padding the pixels must equal the frame as it lies in the window, so a single
    // comparison covers them all.
    EXPECT_EQ(memcmp(bytes + 40, window().frame.data(), window().frame.size()), 0);
    GlobalUnlock(handle);
    GlobalFree(handle);
}

// Each round opens a session, injects one fault, and closes the session again. The handle variable
// belongs to the application until a transfer succeeds, so a failure has to leave both it and the
// state alone.
TEST_F(Transfer, NativeFailuresKeepStateSixAndTheApplicationsHandle) {
    enum Fault { kUnreadable, kNoFrame, kLargerFrame, kSmallerFrame, kZeroSize };
    const struct {
        Fault fault;
        const char* what;
        TW_UINT16 condition;
    } cases[] = {{kUnreadable, "resolution unreadable: the camera does not answer", TWCC_CHECKDEVICEONLINE},
                 {kNoFrame, "no frame", TWCC_OPERATIONERROR},
                 {kLargerFrame, "frame larger than the bitmap", TWCC_OPERATIONERROR},
                 {kSmallerFrame, "frame of the resolution before a change", TWCC_OPERATIONERROR},
                 {kZeroSize, "zero size", TWCC_OPERATIONERROR}};
    for (const auto& [fault, what, condition] : cases) {
        SCOPED_TRACE(what);
        Ready(1280, 960);
        // The faults go in after Ready, which has just made the resolution and the frame agree at
        // 1280 by 960. The larger frame is only two pixels wider, so a check that merely asks for
        // enough bytes would let it through.
        switch (fault) {
            case kUnreadable: camera->resolutionStatus = -3; break;
            case kNoFrame: window().frame.clear(); break;
            case kLargerFrame: SetPatternFrame(window(), 1282, 960); break;
            case kSmallerFrame: SetPatternFrame(window(), 640, 480); break;
            case kZeroSize: camera->resolution.pairs[0] = {0, 960}; break;
        }
        // A recognisable value that is no real handle. It is only compared, never locked or freed,
        // and shows whether the failed call wrote to the variable.
        TW_HANDLE handle = reinterpret_cast<TW_HANDLE>(0x1234);
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_FAILURE);
        EXPECT_EQ(Condition(), condition);
        EXPECT_EQ(context().state, kStateXferReady);
        EXPECT_EQ(handle, reinterpret_cast<TW_HANDLE>(0x1234));
        // Closing lets the next round enter state 6 from the beginning. The status is put back by
        // hand because Ready does not touch it, while it does rewrite the size and the frame.
        ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
        camera->resolutionStatus = 0;
    }
#if !defined(_WIN32)
    EXPECT_EQ(host::LiveGlobalBlocks(), 0u);  // nothing left behind on failure
#endif
}

TEST_F(Transfer, NativeStateAndMessageChecks) {
    Ready(8, 8);
    TW_HANDLE handle = nullptr;
    // The state is right and the message is not, so this is a protocol error. Below, the message
    // is right and the state is not, which gives a sequence error instead.
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GETNEXT, &handle), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
    context().state = kStateTransferring;  // a second transfer of the same image
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
}

#if !defined(_WIN32)
TEST_F(Transfer, NativeAllocationFailureIsLowMemory) {
    Ready(16, 16);
    // Armed after Ready, so that the set-up cannot use up the failure meant for the bitmap's own
    // allocation.
    host::FailGlobalAllocs(1);
    TW_HANDLE handle = nullptr;
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_LOWMEMORY);
    // Running out of memory is no different from the other native failures: the session stays in
    // state 6 and the application can ask again.
    EXPECT_EQ(context().state, kStateXferReady);
}
#endif

// Memory transfers deliver packed rows from the top down in red, green, blue order, while the
// frame and the bitmaps hold them bottom up with blue first. This fixture adds the reference image
// for that conversion.
class MemoryTransfer : public Transfer {
protected:
    // The image as the application must receive it: top row first, red first.
    std::vector<uint8_t> Expected(int width, int height) {
        // The cast makes the product a size_t before the height is multiplied in, so large images
        // do not overflow int.
        std::vector<uint8_t> image(3 * static_cast<size_t>(width) * height);
        // Both the row and the channel are mirrored. With a height of 4, output row 0 is taken
        // from pattern row 3, and output byte 0 of a pixel from channel 2.
        for (int row = 0; row < height; ++row)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    image[(static_cast<size_t>(row) * width + x) * 3 + c] = PatternByte(height - 1 - row, x, 2 - c);
        return image;
    }
};

// The image needs 4 * 4 * 3 = 48 bytes and the array on the stack has 8. Since it is not a global
// block it cannot be grown, so the call must refuse it. Unlike a failed native transfer, this
// failure leaves the session in state 7.
TEST_F(MemoryTransfer, ShortBufferThatIsNoGlobalBlockFailsInStateSeven) {
    Ready(4, 4);
    uint8_t stack[8] = {};
    TW_IMAGEMEMXFER xfer = {};
    xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    xfer.Memory.Length = sizeof stack;
    xfer.Memory.TheMem = stack;
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
    EXPECT_EQ(context().state, kStateTransferring);
    EXPECT_EQ(V(xfer.Memory.TheMem), stack);
    // The application reads this count to learn how much of its buffer is filled, so it has to be
    // zero after a refusal.
    EXPECT_EQ(V(xfer.BytesWritten), 0u);
}

TEST_F(MemoryTransfer, NoFrameIsAnOperationErrorInStateSeven) {
    Ready(4, 4);
    window().frame.clear();
    // The buffer is exactly as large as the image, so its size cannot be the reason for the
    // failure. The filler shows whether anything was copied.
    std::vector<uint8_t> buffer(48, 0xEE);
    TW_IMAGEMEMXFER xfer = {};
    xfer.Memory.Length = 48;
    xfer.Memory.TheMem = buffer.data();
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
    EXPECT_EQ(context().state, kStateTransferring);
    EXPECT_EQ(buffer[0], 0xEE);
}

// A live frame of another size than the first pair is from before a
// resolution change, unless the camera reports a binned or cropped size,
// whose frames are smaller than the image the memory transfer describes.
TEST_F(MemoryTransfer, AFrameOfAnotherSizeIsCopiedOnlyForABinnedOrCroppedSize) {
    // Both rounds use the same 4 by 3 frame against a first pair of 8 by 6. Only the second
    // resolution pair differs, so it alone decides whether the frame is accepted.
    for (bool binned : {false, true}) {
        SCOPED_TRACE(binned ? "binned" : "resolution changed");
        Ready(8, 6);
        if (binned) camera->resolution.pairs[1] = {4, 3};
        SetPatternFrame(window(), 4, 3);
        // 144 bytes are enough for the full 8 by 6 image as well as for the 36 bytes of the small
        // one, which keeps the buffer's length out of the decision.
        std::vector<uint8_t> buffer(8 * 6 * 3, 0xEE);
        TW_IMAGEMEMXFER xfer = {};
        xfer.Memory.Length = static_cast<TW_UINT32>(buffer.size());
        xfer.Memory.TheMem = buffer.data();
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), binned ? TWRC_XFERDONE : TWRC_FAILURE);
        EXPECT_EQ(context().state, kStateTransferring);
        if (!binned) {
            EXPECT_EQ(buffer[0], 0xEE);
        }
        ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
        // Clears all pairs, because Ready sets only the first and a binned size would otherwise
        // last beyond its round.
        camera->resolution = ImageResolution{};
    }
}

// A binned or cropped image is described as it is delivered: the size
// DAT_IMAGEINFO gives, rows packed at its own width.
struct ReducedSizeCase {
    const char* name;
    // Goes into pairs[1], the binned size. A pair of {0, 0} means that the camera reports none.
    ResolutionPair second;
    // Goes into pairs[2], the cropped size. When both are given this one decides: {8, 6} with {5,
    // 3} is delivered as 5 by 3.
    ResolutionPair third;
    // The size that both the image information and the memory transfer are expected to report, and
    // also the size of the frame put in the window.
    int width;
    int height;
};

class ReducedSize : public MemoryTransfer, public ::testing::WithParamInterface<ReducedSizeCase> {};

TEST_P(ReducedSize, IsDescribedAsDeliveredAndAsTheImageInformationSaysIt) {
    const ReducedSizeCase& c = GetParam();
    // The first pair stays at the full 16 by 12 in every case. The frame made here is replaced
    // below by one of the case's own size.
    Ready(16, 12);
    camera->resolution.pairs[1] = c.second;
    camera->resolution.pairs[2] = c.third;
    SetPatternFrame(window(), c.width, c.height);
    TW_IMAGEINFO info = {};
    // Asked before the transfer while the session is still in state 6, so that both answers
    // describe the same image.
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    // The exact size of the packed image, for example 3 * 5 * 3 = 45 bytes for 5 by 3.
    const TW_UINT32 bytes = 3u * c.width * c.height;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    TW_IMAGEMEMXFER xfer = {};
    // The block stays locked from here until the end of the test, because its address is what the
    // application hands over.
    xfer.Memory = {TWMF_APPOWNS | TWMF_POINTER, bytes, GlobalLock(block)};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_XFERDONE);
    EXPECT_EQ(V(xfer.Columns), static_cast<TW_UINT32>(V(info.ImageWidth)));
    EXPECT_EQ(V(xfer.Rows), static_cast<TW_UINT32>(V(info.ImageLength)));
    EXPECT_EQ(V(xfer.Columns), static_cast<TW_UINT32>(c.width));
    EXPECT_EQ(V(xfer.Rows), static_cast<TW_UINT32>(c.height));
    // Rows are packed here, unlike in a bitmap: a width of 5 gives 15 bytes per row, not 16.
    EXPECT_EQ(V(xfer.BytesPerRow), 3u * c.width);
    EXPECT_EQ(V(xfer.BytesWritten), bytes);
    // A source that worked from the full size would want 16 * 12 * 3 = 576 bytes and grow the
    // block. An unchanged length shows that it used the delivered size.
    EXPECT_EQ(V(xfer.Memory.Length), bytes) << "a block of the image's size was enlarged";
    const std::vector<uint8_t> expected = Expected(c.width, c.height);
    EXPECT_EQ(memcmp(V(xfer.Memory.TheMem), expected.data(), expected.size()), 0);
    GlobalUnlock(block);
    GlobalFree(block);
}

// The cases cover each optional pair alone, both together and neither. The last one makes sure
// that the ordinary full-size image still passes through the same checks.
INSTANTIATE_TEST_SUITE_P(Sizes, ReducedSize,
                         ::testing::Values(ReducedSizeCase{"Binned", {8, 6}, {0, 0}, 8, 6},
                                           ReducedSizeCase{"Cropped", {0, 0}, {10, 4}, 10, 4},
                                           ReducedSizeCase{"BinnedAndCropped", {8, 6}, {5, 3}, 5, 3},
                                           ReducedSizeCase{"Whole", {0, 0}, {0, 0}, 16, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

// The application's buffer is believed only as far as the source can check
// it: a global block is as long as its own size says, whatever Length
// claims; only a moveable block that nothing else holds locked is enlarged;
// anything else too small is refused with nothing written.
enum class BufferKind {
    MoveableByAddress,   // locked once by the application, its address handed over
    MoveableHandle,      // handed over as a handle, unlocked
    LockedHandle,        // handed over as a handle the application keeps locked
    FixedBlock,          // what heap memory looks like to the source
    HandleAsAddress,     // a moveable block's handle where its address belongs
#if defined(_WIN32)
    HeapMemory,          // the process heap's own allocation
#endif
};

// What the table below expects of each buffer. The two successful outcomes share their checks,
// except that a kept buffer must also come back at the same place.
enum class Outcome {
    Kept,      // filled where it is
    Enlarged,  // grown to the image's size, under the same handle
    Refused,   // TWCC_BADVALUE, nothing written
};

constexpr int kBufferWidth = 16;
constexpr int kBufferHeight = 8;
// 3 * 16 * 8 = 384 bytes. Each size in the case table is either this, one byte less, or the short
// block below.
constexpr TW_UINT32 kImageBytes = 3 * kBufferWidth * kBufferHeight;
// Enough for one row of 48 bytes but not for two, so a source that copied row by row without
// checking the whole size would leave traces.
constexpr SIZE_T kBlockBytes = 64;

// The claimed length and the real size are kept apart on purpose, since the cases are about what
// happens when they disagree.
struct BufferCase {
    const char* name;
    BufferKind kind;
    TW_UINT32 length;  // what the application claims
    Outcome outcome;
    // Cases that give no size of their own get the short block, so that a large claimed length is
    // a false one.
    SIZE_T blockBytes = kBlockBytes;  // what it really has
    TW_UINT16 message = MSG_GET;
};

// Holds the one buffer of the running case. It is released in TearDown and not in the test body,
// because a failed ASSERT leaves the body early.
class AppBufferTrust : public MemoryTransfer, public ::testing::WithParamInterface<BufferCase> {
protected:
    void TearDown() override {
        if (m_heap != nullptr) HeapFreeIfWindows();
        // The lock count is brought to zero before the block is freed, since several kinds leave
        // the application's lock in place. A fixed block has no lock count, so the loop does
        // nothing for it.
        if (m_block != nullptr) {
            while ((GlobalFlags(m_block) & GMEM_LOCKCOUNT) != 0) GlobalUnlock(m_block);
            GlobalFree(m_block);
        }
        MemoryTransfer::TearDown();
    }
    // The buffer of the case's kind, filled with 0xAB; its memory as the application sees it.
    uint8_t* Make(BufferKind kind, SIZE_T blockBytes, TW_MEMORY& memory) {
        // For fixed memory the handle is itself the address, so no lock is needed and the cast
        // gives the data.
        if (kind == BufferKind::FixedBlock) {
            m_block = GlobalAlloc(GMEM_FIXED, blockBytes);
            m_address = static_cast<uint8_t*>(m_block);
        }
#if defined(_WIN32)
        else if (kind == BufferKind::HeapMemory) {
            m_heap = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, blockBytes));
            m_address = m_heap;
        }
#endif
        else {
            // Every moveable kind is locked once here, which both yields the address for filling
            // it and stands for the lock the application holds.
            m_block = GlobalAlloc(GMEM_MOVEABLE, blockBytes);
            m_address = static_cast<uint8_t*>(GlobalLock(m_block));
        }
        // The filling has to happen before the unlock below, as the address of an unlocked
        // moveable block is not guaranteed to stay valid.
        memset(m_address, 0xAB, blockBytes);
        const bool byHandle = kind == BufferKind::MoveableHandle || kind == BufferKind::LockedHandle;
        // Only this kind gives its lock back. The other moveable kinds keep a count of one, and
        // the test checks afterwards that the source neither added to it nor took it away.
        if (kind == BufferKind::MoveableHandle) GlobalUnlock(m_block);
        // The length is left for the caller to set, because it is the application's claim and may
        // differ from the size allocated here.
        memory.Flags = TWMF_APPOWNS | (byHandle ? TWMF_HANDLE : TWMF_POINTER);
        // In the HandleAsAddress case the flags say pointer while the value is a handle, so flags
        // and value contradict each other.
        memory.TheMem = byHandle || kind == BufferKind::HandleAsAddress ? m_block : m_address;
        return m_address;
    }
    // Callable on every platform so that TearDown needs no condition of its own. Elsewhere m_heap
    // stays null and this is not reached.
    void HeapFreeIfWindows() {
#if defined(_WIN32)
        HeapFree(GetProcessHeap(), 0, m_heap);
#endif
    }

    // Set for each kind except heap memory. The handle stays the same when the block is enlarged,
    // so it is valid for the final release.
    HGLOBAL m_block = nullptr;
    uint8_t* m_heap = nullptr;
    // The address at the time the buffer was made. Enlarging may move the data, so the test reads
    // through it only when the buffer was refused.
    uint8_t* m_address = nullptr;
};

TEST_P(AppBufferTrust, EnlargesOnlyWhatItCanMoveAndWritesNothingElse) {
    const BufferCase& c = GetParam();
    Ready(kBufferWidth, kBufferHeight);
    TW_IMAGEMEMXFER xfer = {};
    Make(c.kind, c.blockBytes, xfer.Memory);
    xfer.Memory.Length = c.length;
    // A copy from before the call, because the source may rewrite the record and the original
    // values are needed for comparison.
    const TW_MEMORY sent = xfer.Memory;
    const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, c.message, &xfer);
    // Holds for success and refusal alike, so it is checked before the outcomes part.
    EXPECT_EQ(context().state, kStateTransferring);
    if (c.outcome != Outcome::Refused) {
        ASSERT_EQ(rc, TWRC_XFERDONE);
        // The length is corrected to the real 384 bytes, also where the application had claimed
        // 0xFFFFFFFF.
        EXPECT_EQ(V(xfer.Memory.Length), kImageBytes);
        EXPECT_EQ(V(xfer.Compression), 0) << "uncompressed";
        EXPECT_EQ(V(xfer.BytesPerRow), 3u * kBufferWidth);
        EXPECT_EQ(V(xfer.Columns), static_cast<TW_UINT32>(kBufferWidth));
        EXPECT_EQ(V(xfer.Rows), static_cast<TW_UINT32>(kBufferHeight));
        EXPECT_EQ(V(xfer.XOffset), 0u);
        EXPECT_EQ(V(xfer.YOffset), 0u);
        EXPECT_EQ(V(xfer.BytesWritten), kImageBytes);
        const bool byHandle = (V(xfer.Memory.Flags) & TWMF_HANDLE) != 0;
        // The place is compared only for a kept buffer. One handed over by address may
        // legitimately have a new address after it was enlarged.
        if (c.outcome == Outcome::Kept) {
            EXPECT_EQ(V(xfer.Memory.TheMem), V(sent.TheMem));
        }
        // An address is turned back into its handle, so both ways of handing over a block can be
        // checked against the one that was allocated.
        HGLOBAL grown = byHandle ? V(xfer.Memory.TheMem) : GlobalHandle(V(xfer.Memory.TheMem));
        EXPECT_EQ(grown, m_block) << "a moveable block keeps its handle";
        EXPECT_EQ(GlobalSize(grown), kImageBytes);
        // For a block handed over by address this is a second lock on top of the application's
        // own. The unlock after the comparison takes the count back to what the source left.
        const auto* data = static_cast<const uint8_t*>(GlobalLock(grown));
        const std::vector<uint8_t> expected = Expected(kBufferWidth, kBufferHeight);
        EXPECT_EQ(memcmp(data, expected.data(), expected.size()), 0);
        GlobalUnlock(grown);
        // A block passed by address must still be locked once, or the application's pointer would
        // lose its hold. One passed as a handle came unlocked and must return unlocked. Handles
        // that were locked are refused and do not get here.
        const UINT applicationLocks = byHandle ? 0 : 1;
        EXPECT_EQ(GlobalFlags(grown) & GMEM_LOCKCOUNT, applicationLocks);
        return;
    }
    EXPECT_EQ(rc, TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
    EXPECT_EQ(V(xfer.BytesWritten), 0u);
    EXPECT_EQ(V(xfer.Memory.TheMem), V(sent.TheMem));
    EXPECT_EQ(V(xfer.Memory.Length), V(sent.Length));
    // Each byte is compared, so even a copy cut to the size of the block would be noticed.
    for (SIZE_T i = 0; i < c.blockBytes; ++i) ASSERT_EQ(m_address[i], 0xAB) << "byte " << i;
    if (m_block != nullptr) {
        EXPECT_EQ(GlobalSize(m_block), c.blockBytes);
        if (c.kind != BufferKind::FixedBlock) {
            // The application's lock is still held, so locking again returns the present address,
            // which must be the one from the beginning. The extra lock is given back before the
            // count is read.
            EXPECT_EQ(GlobalLock(m_block), m_address) << "the block was moved";
            GlobalUnlock(m_block);
            EXPECT_EQ(GlobalFlags(m_block) & GMEM_LOCKCOUNT, 1u) << "the application's lock";
        }
    }
#if defined(_WIN32)
    // The heap is asked for the allocation's size, since a pointer that still matches does not
    // show that it was not resized in place.
    if (m_heap != nullptr) {
        EXPECT_EQ(HeapSize(GetProcessHeap(), 0, m_heap), c.blockBytes);
    }
#endif
}

// A short moveable block grows from 64 to 384 bytes whether its claim is honest or not. The one of
// 383 bytes tests the limit and the second message at once. Locked handles and fixed blocks are
// refused even with an honest length, because they cannot be moved.
INSTANTIATE_TEST_SUITE_P(
    Buffers, AppBufferTrust,
    ::testing::Values(
        BufferCase{"MoveableAddressExact", BufferKind::MoveableByAddress, kImageBytes, Outcome::Kept, kImageBytes},
        BufferCase{"MoveableHandleExact", BufferKind::MoveableHandle, kImageBytes, Outcome::Kept, kImageBytes},
        BufferCase{"MoveableAddressClaimingEverything", BufferKind::MoveableByAddress, 0xFFFFFFFFu, Outcome::Enlarged},
        BufferCase{"MoveableAddressTooShort", BufferKind::MoveableByAddress, kBlockBytes, Outcome::Enlarged},
        BufferCase{"MoveableAddressOneByteShortByGetNext", BufferKind::MoveableByAddress, kImageBytes - 1,
                   Outcome::Enlarged, kImageBytes - 1, MSG_GETNEXT},
        BufferCase{"MoveableHandleClaimingEverything", BufferKind::MoveableHandle, 0xFFFFFFFFu, Outcome::Enlarged},
        BufferCase{"LockedHandleTooShort", BufferKind::LockedHandle, kBlockBytes, Outcome::Refused},
        BufferCase{"LockedHandleClaimingEverything", BufferKind::LockedHandle, 0xFFFFFFFFu, Outcome::Refused},
        BufferCase{"FixedBlockClaimingEverything", BufferKind::FixedBlock, 0xFFFFFFFFu, Outcome::Refused},
        BufferCase{"FixedBlockTooShort", BufferKind::FixedBlock, kBlockBytes, Outcome::Refused},
        BufferCase{"HandleInPlaceOfTheAddress", BufferKind::HandleAsAddress, kImageBytes, Outcome::Refused}
#if defined(_WIN32)
        ,
        BufferCase{"HeapMemoryClaimingEverything", BufferKind::HeapMemory, 0xFFFFFFFFu, Outcome::Refused},
        BufferCase{"HeapMemoryTooShort", BufferKind::HeapMemory, kBlockBytes, Outcome::Refused}
#endif
        ),
    [](const auto& info) { return std::string(info.param.name); });

// A library that says a side that is not positive describes no image, and
// the failed transfer's record says no more than that.
TEST_F(MemoryTransfer, ASideThatIsNotPositiveDescribesNoImage) {
    // One size is negative and the other zero, one in the width and one in the height, so both
    // sides and both ways of not being positive are tried.
    for (const ResolutionPair size : {ResolutionPair{-640, 480}, ResolutionPair{640, 0}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        Ready(4, 4);
        camera->resolution.pairs[0] = size;
        std::vector<uint8_t> pixels(48);
        TW_IMAGEMEMXFER xfer;
        // A filled record makes the zeros expected below meaningful: they can only be there if the
        // call wrote them.
        memset(&xfer, 0x44, sizeof xfer);
        xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        xfer.Memory.Length = static_cast<TW_UINT32>(pixels.size());
        xfer.Memory.TheMem = pixels.data();
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
        EXPECT_EQ(V(xfer.Columns), 0u);
        EXPECT_EQ(V(xfer.Rows), 0u);
        EXPECT_EQ(V(xfer.BytesPerRow), 0u);
        EXPECT_EQ(V(xfer.BytesWritten), 0u);
        // The failed transfer left the source open, so it is closed for the next size to begin
        // with a new session.
        ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    }
}

// Here the failure comes before the image can be described. The record is therefore left as it
// was, in contrast to a size that was read but describes no image, where the fields are set to
// zero.
TEST_F(MemoryTransfer, UnreadableResolutionAndWrongStateLeaveEverything) {
    Ready(4, 4);
    camera->resolutionStatus = -2;
    TW_IMAGEMEMXFER xfer;
    // This also fills the buffer's address with a meaningless value, so the call must fail before
    // it uses that address.
    memset(&xfer, 0x44, sizeof xfer);
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_CHECKDEVICEONLINE);
    EXPECT_EQ(context().state, kStateXferReady);
    // Four untouched bytes of 0x44 read as one 32-bit number.
    EXPECT_EQ(V(xfer.Columns), 0x44444444u);
    // The state is set directly to 5. A memory transfer reports this as a protocol error, while a
    // file transfer in the same state gives a sequence error.
    context().state = kStateEnabled;
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
}

#if defined(_WIN32)
constexpr char kSeparator[] = "\\";
#else
constexpr char kSeparator[] = "/";
#endif

// Replaces whatever the file held, and writes in binary mode so that the bytes read back are the
// same on each platform. A failed ASSERT leaves only this helper and not the calling test, though
// the test is still marked as failed.
void WriteText(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// Creates one level only and returns false if the name is already taken, so the parent folder has
// to exist.
bool MakeFolder(const std::string& path) {
#if defined(_WIN32)
    return CreateDirectoryA(path.c_str(), nullptr) != 0;
#else
    return mkdir(path.c_str(), 0755) == 0;
#endif
}

// Works on empty folders only and ignores failure. Tests therefore remove their own files and
// count what is left before they call it.
void RemoveFolder(const std::string& path) {
#if defined(_WIN32)
    RemoveDirectoryA(path.c_str());
#else
    rmdir(path.c_str());
#endif
}

// An empty folder of its own in the temporary folder.
std::string TempFolder(const char* leaf) {
    const std::string folder = TempFile(leaf);
    // Clears away an empty folder left under this name by an earlier run. One that still has
    // entries stays, and the counts in the tests would then show them.
    RemoveFolder(folder);
    MakeFolder(folder);
    return folder;
}

// Counts files and subfolders alike, without the entries for the folder itself and its parent. A
// folder that cannot be opened counts as empty.
int FolderEntries(const std::string& folder) {
    int count = 0;
#if defined(_WIN32)
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        if (strcmp(found.cFileName, ".") != 0 && strcmp(found.cFileName, "..") != 0) ++count;
    } while (FindNextFileA(search, &found));
    FindClose(search);
#else
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return 0;
    while (dirent* entry = readdir(dir))
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) ++count;
    closedir(dir);
#endif
    return count;
}

// Sets the file's last write `ageSeconds` back from now.
bool AgeFile(const std::string& path, int ageSeconds) {
#if defined(_WIN32)
    // The right to write attributes is all that setting a file time needs. The file must exist
    // already, as this call does not create it.
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks;
    // The two halves are joined into one 64-bit number, so that the subtraction can borrow across
    // them.
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    // File times count in units of 100 nanoseconds, 10000000 to the second. An age of 3600 seconds
    // therefore takes away 36000000000.
    ticks.QuadPart -= static_cast<ULONGLONG>(ageSeconds) * 10000000ull;
    FILETIME then = {ticks.LowPart, ticks.HighPart};
    const bool set = SetFileTime(file, nullptr, nullptr, &then) != 0;
    CloseHandle(file);
    return set;
#else
    struct timeval times[2];
    // The call takes the access time first and the modification time second. Both are set to the
    // same moment here, whereas the Windows branch changes the last write only.
    times[0].tv_sec = times[1].tv_sec = time(nullptr) - ageSeconds;
    times[0].tv_usec = times[1].tv_usec = 0;
    return utimes(path.c_str(), times) == 0;
#endif
}

// Tests by opening for reading, so nothing is created or changed by asking.
bool Exists(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (f != nullptr) fclose(f);
    return f != nullptr;
}

// Returns an empty string if the folder cannot be determined. Tests keep the result in order to
// return to it when they are done.
std::string CurrentFolder() {
    char folder[MAX_PATH] = "";
#if defined(_WIN32)
    GetCurrentDirectoryA(MAX_PATH, folder);
#else
    if (getcwd(folder, sizeof folder) == nullptr) folder[0] = '\0';
#endif
    return folder;
}

// The current folder belongs to the whole process, so a test that changes it has to change it back
// or later tests would run in the wrong place.
bool ChangeFolder(const std::string& folder) {
#if defined(_WIN32)
    return SetCurrentDirectoryA(folder.c_str()) != 0;
#else
    return chdir(folder.c_str()) == 0;
#endif
}

using FileTransfer = Transfer;

// Rows that need no padding go to the file from the frame itself, padded
// ones through a buffer of a few rows at a time, whose padding stays zero.
TEST_F(FileTransfer, WritesTheFrameAsABitmapFileUnderTheAgreedName) {
    struct Case {
        const char* what;
        int width;
        int height;
    };
    // The strides are 15 rounded up to 16 for a width of 5, 24 without rounding for 8, and 3834
    // rounded up to 3836 for 1278. The last image has 1534400 bytes of rows, enough to need its
    // buffer more than once.
    const Case cases[] = {{"padded rows", 5, 3}, {"rows without padding", 8, 2}, {"padded rows, several buffers", 1278, 400}};
    // Opens the session once for all cases. The size of one pixel is only a placeholder, as each
    // case sets its own resolution and frame.
    Ready(1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera->resolution.pairs[0] = {c.width, c.height};
        SetPatternFrame(window(), c.width, c.height);
        ChangeState(context(), kStateXferReady);  // the next image
        const std::string path = TempFile("vx_file_xfer.bmp");
        TW_SETUPFILEXFER setup = {};
        strcpy(setup.FileName, path.c_str());
        setup.Format = TWFF_BMP;
        ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
        EXPECT_EQ(context().state, kStateTransferring);
        const std::vector<uint8_t> file = ReadFileBytes(path);
        const size_t rowBytes = 3 * static_cast<size_t>(c.width);
        // Rounds up to a multiple of four: 15 + 3 = 18, divided by 4 is 4, times 4 is 16.
        const size_t stride = (rowBytes + 3) / 4 * 4;
        // A 14-byte file header, the 40-byte information header and the rows. For 5 by 3 that is
        // 14 + 40 + 48 = 102 bytes.
        ASSERT_EQ(file.size(), 14 + 40 + stride * c.height);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        DibInfoHeader header;
        memcpy(&header, file.data() + 14, sizeof header);
        EXPECT_EQ(header.biWidth, c.width);
        EXPECT_EQ(header.biHeight, c.height);
        EXPECT_EQ(header.biBitCount, 24);
        for (int row = 0; row < c.height; ++row) {
            // The pixels begin at 54, after both headers. Rows are compared in the frame's own
            // order, as the bitmap file keeps it.
            const uint8_t* line = file.data() + 54 + row * stride;
            for (int x = 0; x < c.width; ++x)
                for (int channel = 0; channel < 3; ++channel)
                    ASSERT_EQ(line[x * 3 + channel], PatternByte(row, x, channel)) << "row " << row << ", pixel " << x;
            // Checked in every row, because a buffer used again for later rows could carry old
            // pixel bytes into the padding.
            for (size_t pad = rowBytes; pad < stride; ++pad) ASSERT_EQ(line[pad], 0) << "row " << row << " padding";
        }
        remove(path.c_str());
    }
}

TEST_F(FileTransfer, WithoutANameWritesTwainTmpInTheCurrentFolder) {
    Ready(5, 3);
    // A folder of its own keeps the default file name from colliding with a real file in the
    // folder the tests were started from.
    const std::string folder = TempFolder("vx_default_name");
    const std::string before = CurrentFolder();
    ASSERT_TRUE(ChangeFolder(folder));
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
    // The name is relative, so the file has to be read and removed before the folder changes back.
    // The checks follow after the clean-up, so a failing one leaves nothing behind.
    const std::vector<uint8_t> file = ReadFileBytes("TWAIN.TMP");
    remove("TWAIN.TMP");
    ChangeFolder(before);
    RemoveFolder(folder);
    ASSERT_EQ(file.size(), 14 + 40 + 16 * 3u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(context().state, kStateTransferring);
}

// After a refused name no image is written anywhere: not under a name agreed
// earlier, not under the default name, not under the refused one. The next
// accepted name is written again.
struct RefusedNameCase {
    const char* name;
    // The accepted name also gets a file with known content, so a transfer that fell back to it
    // would be seen.
    bool agreedBefore;      // a name was accepted before the refused one
    // Covers a refusal that happens before enabling, which must still count once the window is
    // there.
    bool refusedWhenOpen;   // refused in state 4, before the window exists
};

class RefusedName : public FileTransfer, public ::testing::WithParamInterface<RefusedNameCase> {};

// The test works inside an empty folder made current, so a file written under the default name
// would land there too and be counted with the rest.
TEST_P(RefusedName, StopsEveryFileTransferUntilANameIsAccepted) {
    const RefusedNameCase& c = GetParam();
    const std::string folder = TempFolder("vx_refused_name");
    const std::string before = CurrentFolder();
    ASSERT_TRUE(ChangeFolder(folder));
    const std::string agreed = folder + kSeparator + "agreed.bmp";
    // The folder in the middle of this path is never created, so the name cannot be written and
    // must be refused.
    const std::string refused = folder + kSeparator + "missing" + kSeparator + "image.bmp";
    auto setName = [&](const std::string& path) {
        TW_SETUPFILEXFER setup = {};
        strcpy(setup.FileName, path.c_str());
        return Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup);
    };
    // Does by hand what Ready does elsewhere, but within the session that is already open. The
    // window has to be in the context before the frame is set, since the frame is stored in it.
    auto enable = [&]() {
        auto* fake = new FakePreviewWindow();
        fake->cameraHandle = 9;
        context().previewWin = fake;
        context().state = kStateXferReady;
        camera->resolution.pairs[0] = {5, 3};
        SetPatternFrame(window(), 5, 3);
    };
    Open();
    if (!c.refusedWhenOpen) enable();
    if (c.agreedBefore) {
        ASSERT_EQ(setName(agreed), TWRC_SUCCESS);
        // Written after the name was accepted. Its text is compared after the refused transfer to
        // show that the file was not touched.
        WriteText(agreed, "earlier image");
    }
    EXPECT_EQ(setName(refused), TWRC_FAILURE);
    if (c.refusedWhenOpen) enable();

    // The state is 6 and the frame is fine, so the refused name is the only thing that can stop
    // this transfer.
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    EXPECT_EQ(context().state, kStateXferReady);
    // Only the earlier image may be there. Any other entry would be an image under the default
    // name or a leftover.
    EXPECT_EQ(FolderEntries(folder), c.agreedBefore ? 1 : 0) << "written in " << folder;
    if (c.agreedBefore) {
        const std::vector<uint8_t> kept = ReadFileBytes(agreed);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "earlier image");
    }

    // The same name is accepted now, and that alone lifts the block: the transfer follows without
    // closing or enabling again.
    ASSERT_EQ(setName(agreed), TWRC_SUCCESS);
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
    EXPECT_EQ(ReadFileBytes(agreed).size(), 14 + 40 + 16 * 3u);
    remove(agreed.c_str());
    // Leaves the folder before it is removed, since Windows does not remove a folder that is
    // current for a process.
    ChangeFolder(before);
    EXPECT_EQ(FolderEntries(folder), 0) << "left in " << folder;
    RemoveFolder(folder);
}

// All four combinations of the two flags. With both set, the earlier name is accepted in state 4
// as well, since the window comes only after the refusal.
INSTANTIATE_TEST_SUITE_P(Sessions, RefusedName,
                         ::testing::Values(RefusedNameCase{"AfterAnAgreedName", true, false},
                                           RefusedNameCase{"WhileEnabledWithoutAnEarlierName", false, false},
                                           RefusedNameCase{"BeforeEnablingInAFreshSession", false, true},
                                           RefusedNameCase{"BeforeEnablingAfterAnAgreedName", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Out of sequence a file transfer is refused as the other transfers are,
// before any message is looked at, and writes nothing.
TEST_F(FileTransfer, OutsideStateSixItIsASequenceErrorAndWritesNothing) {
    const std::string path = TempFile("vx_file_xfer_state.bmp");
    for (TW_UINT32 state : {kStateLoaded, kStateOpen, kStateEnabled, kStateTransferring}) {
        SCOPED_TRACE("state " + std::to_string(state));
        remove(path.c_str());
        Enter(state, 9);
        camera->resolution.pairs[0] = {5, 3};
        // Not each of these states has a preview window, and without one there is nowhere to put a
        // frame.
        if (context().previewWin != nullptr) SetPatternFrame(window(), 5, 3);
        // The name is put into the context directly, so that it is there in all these states and a
        // file could be written if the state were not checked.
        strcpy(context().transferFile, path.c_str());
        // Both messages give the same error here. In state 6 the unsupported one is a protocol
        // error, so this shows that the state is checked first.
        for (TW_UINT16 msg : {MSG_GET, MSG_SET}) {
            EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, msg, nullptr), TWRC_FAILURE);
            EXPECT_EQ(Condition(), TWCC_SEQERROR);
            EXPECT_EQ(context().state, state);
        }
        EXPECT_TRUE(ReadFileBytes(path).empty());
        // In the loaded state no source is open yet, so closing it fails. From state 4 on it
        // succeeds.
        ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), state >= kStateOpen ? TWRC_SUCCESS : TWRC_FAILURE);
    }
}

TEST_F(FileTransfer, WithoutAWindowOrAnotherMessageItFailsAndKeepsTheState) {
    Open();
    // Open alone creates no window, so setting the state by hand gives a session that claims to be
    // ready with nothing to take a frame from.
    context().state = kStateXferReady;  // a window that is gone
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
    EXPECT_EQ(context().state, kStateXferReady);
    // The window is still missing, yet the answer is a protocol error, so the message is judged
    // before the window is looked for.
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_SET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
}

// What stands under the agreed name before a failed transfer stays there,
// and no temporary file is left beside it.
TEST_F(FileTransfer, AFailedWriteLeavesTheTargetAsItWas) {
    // Two faults lie in the frame and one in the target, so the transfer fails both for want of an
    // image and for want of a place to put it.
    enum Fault { kNoFrame, kSmallerFrame, kTargetIsAFolder };
    for (Fault fault : {kNoFrame, kSmallerFrame, kTargetIsAFolder}) {
        SCOPED_TRACE(fault == kNoFrame ? "no frame" : fault == kSmallerFrame ? "smaller frame" : "target is a folder");
        Ready(5, 3);
        const std::string folder = TempFolder("vx_failed_write");
        const std::string path = folder + kSeparator + "image.bmp";
        TW_SETUPFILEXFER setup = {};
        strcpy(setup.FileName, path.c_str());
        ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
        // All faults are set up after the name was accepted. The failure therefore comes from the
        // transfer itself and not from the check of the name.
        if (fault != kTargetIsAFolder) {
            WriteText(path, "earlier image");
            if (fault == kNoFrame) window().frame.clear();
            if (fault == kSmallerFrame) SetPatternFrame(window(), 4, 3);
        } else {
            remove(path.c_str());
            ASSERT_TRUE(MakeFolder(path));
        }
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
        // A failed file transfer keeps state 6 as a native one does, while a failed memory
        // transfer moves on to state 7.
        EXPECT_EQ(context().state, kStateXferReady);
        if (fault != kTargetIsAFolder) {
            const std::vector<uint8_t> kept = ReadFileBytes(path);
            EXPECT_EQ(std::string(kept.begin(), kept.end()), "earlier image");
            remove(path.c_str());
        } else {
            RemoveFolder(path);
        }
        // The target itself has been removed by now, so any entry left is something the transfer
        // created beside it.
        EXPECT_EQ(FolderEntries(folder), 0) << "left in " << folder;
        RemoveFolder(folder);
        ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    }
}

TEST_F(FileTransfer, AnEarlierFileUnderTheNameIsReplaced) {
    Ready(5, 3);
    const std::string path = TempFile("vx_file_xfer_replace.bmp");
    // At more than 200 bytes this is longer than the 102 bytes of the new image. Writing over it
    // without cutting it off would leave the old tail and a wrong size.
    WriteText(path, "an older and much longer file than the image that replaces it, padded: " + std::string(200, 'x'));
    strcpy(context().transferFile, path.c_str());
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
    const std::vector<uint8_t> file = ReadFileBytes(path);
    EXPECT_EQ(file.size(), 14 + 40 + 16 * 3u);
    remove(path.c_str());
}

// Files of other programs beside the target stay as they are, whatever
// their name and age: the source removes nothing it did not write itself.
TEST_F(FileTransfer, OtherProgramsFilesBesideTheTargetSurviveTheTransfer) {
    struct OtherFile {
        const char* name;
        int ageSeconds;
    };
    // The names mix hexadecimal and other letters, upper and lower case, different lengths and
    // different prefixes, and the ages run from new to a whole day. A clean-up that went by name
    // pattern or age would catch at least some of them.
    const OtherFile others[] = {
        {"vxcafe.tmp", 3600},  {"vx1.tmp", 11 * 60},   {"vxbeef.tmp", 86400},  {"vx1a2b.tmp", 3600},
        {"vxFACE.tmp", 11 * 60}, {"vx7.tmp", 86400},   {"vx9c9d.tmp", 0},      {"vx4e4f.tmp", 60},
        {"vxnote.tmp", 3600},  {"vx12345.tmp", 3600}, {"other.tmp", 3600},    {"avx1a2b.tmp", 3600},
    };
    Ready(5, 3);
    const std::string folder = TempFolder("vx_other_programs_files");
    for (const OtherFile& other : others) {
        const std::string path = folder + kSeparator + other.name;
        // The text includes the file's own name, so a file replaced by another of the group would
        // also be noticed.
        WriteText(path, std::string("kept by another program: ") + other.name);
        // The age is set last, because writing the file gives it the present time.
        ASSERT_TRUE(AgeFile(path, other.ageSeconds)) << path;
    }
    const std::string image = folder + kSeparator + "image.bmp";
    strcpy(context().transferFile, image.c_str());
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
    for (const OtherFile& other : others) {
        const std::string path = folder + kSeparator + other.name;
        const std::vector<uint8_t> kept = ReadFileBytes(path);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), std::string("kept by another program: ") + other.name);
        remove(path.c_str());
    }
    EXPECT_EQ(ReadFileBytes(image).size(), 14 + 40 + 16 * 3u);
    remove(image.c_str());
    // Everything known has been removed, so this finds temporary files of the transfer.
    EXPECT_EQ(FolderEntries(folder), 0) << "left in " << folder;
    RemoveFolder(folder);
}

// Checking that the application's name can be written leaves the name as it
// found it: a new name stays absent and an earlier file unchanged, whether
// no transfer follows or the transfer fails.
struct NameCheckCase {
    const char* name;
    const char* earlier;  // what stands under the name before, null: nothing
    bool transferFails;   // a transfer without a frame follows the name, else none
};

class NameCheck : public FileTransfer, public ::testing::WithParamInterface<NameCheckCase> {};

// The folder is new and holds at most the earlier file, so both the name itself and anything
// created beside it while checking can be seen.
TEST_P(NameCheck, LeavesTheNameAsItFoundIt) {
    const NameCheckCase& c = GetParam();
    Ready(5, 3);
    const std::string folder = TempFolder("vx_name_check");
    const std::string path = folder + kSeparator + "image.bmp";
    if (c.earlier != nullptr) WriteText(path, c.earlier);
    TW_SETUPFILEXFER setup = {};
    strcpy(setup.FileName, path.c_str());
    // Accepting the name involves finding out whether it can be written, which is the step that
    // could create or empty the file.
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    EXPECT_STREQ(context().transferFile, path.c_str());
    if (c.transferFails) {
        window().frame.clear();
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
    }
    // The session is closed before the folder is looked at, so whatever closing does to files is
    // covered as well.
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);

    EXPECT_EQ(Exists(path), c.earlier != nullptr);
    if (c.earlier != nullptr) {
        const std::vector<uint8_t> kept = ReadFileBytes(path);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), c.earlier);
    }
    // Goes further than the check of the name above: a test file under any other name would raise
    // the count.
    EXPECT_EQ(FolderEntries(folder), c.earlier != nullptr ? 1 : 0) << "written in " << folder;
    remove(path.c_str());
    RemoveFolder(folder);
}

// Each starting point, no file or an earlier one, is tried both without a transfer and with one
// that fails.
INSTANTIATE_TEST_SUITE_P(Names, NameCheck,
                         ::testing::Values(NameCheckCase{"NewNameWithoutATransfer", nullptr, false},
                                           NameCheckCase{"NewNameAndAFailedTransfer", nullptr, true},
                                           NameCheckCase{"EarlierFileWithoutATransfer", "earlier image", false},
                                           NameCheckCase{"EarlierFileAndAFailedTransfer", "earlier image", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
