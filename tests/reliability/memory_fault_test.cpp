// Global memory that runs out in the middle of an operation: each operation
// answers as the failure tables say, hands over nothing half-made, leaves the
// application's own blocks as they were, and works again once memory is back.
#include <cstring>

#include "stand_in_control.h"
#include "source_fixture.h"

namespace {

// At three bytes a pixel the image takes 3 * 16 * 8 = 384 bytes, so the 10-byte blocks below are
// always too small and the source has to enlarge them.
constexpr int kWidth = 16;
constexpr int kHeight = 8;

class MemoryFault : public SourceFixture {
protected:
    // Camera resolution and pattern frame get the same size, so a transfer can fail here only for
    // want of memory.
    void Ready() {
        Enter(kStateXferReady, 9);
        camera->resolution.pairs[0] = {kWidth, kHeight};
        SetPatternFrame(fakeWindow(), kWidth, kHeight);
    }
    // A failed memory transfer leaves state 7; going back to state 6 by hand lets the same test
    // transfer again.
    void Rearm() {
        context().state = kStateXferReady;
    }
};

TEST_F(MemoryFault, NativeTransferIsLowMemoryInStateSixThenSucceeds) {
    Ready();
    const size_t blocksBefore = host::LiveGlobalBlocks();
    host::FailGlobalAllocs(1);
    // A made-up value, not null, so that a failed call that clears the handle is noticed as well.
    TW_HANDLE bitmap = reinterpret_cast<TW_HANDLE>(0x1234);
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_LOWMEMORY);
    EXPECT_EQ(context().state, kStateXferReady);
    EXPECT_EQ(bitmap, reinterpret_cast<TW_HANDLE>(0x1234)) << "the application's handle was written";
    EXPECT_EQ(host::LiveGlobalBlocks(), blocksBefore);

    // No Rearm is needed: the native transfer failed in state 6, and the one failure asked for is
    // used up.
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_XFERDONE);
    EXPECT_TRUE(host::IsGlobalBlock(bitmap));
    GlobalFree(bitmap);
}

TEST_F(MemoryFault, MemoryTransferThatCannotEnlargeFailsInStateSevenAndKeepsTheBlock) {
    Ready();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 10);
    // Locked twice by the application, so that a lock the source loses shows.
    auto* address = static_cast<uint8_t*>(GlobalLock(block));
    GlobalLock(block);
    memset(address, 0xAB, 10);
    TW_IMAGEMEMXFER xfer = {};
    xfer.Memory = {TWMF_APPOWNS | TWMF_POINTER, 10, address};
    host::FailGlobalAllocs(1);
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_LOWMEMORY);
    EXPECT_EQ(context().state, kStateTransferring);
    EXPECT_EQ(V(xfer.Memory.TheMem), static_cast<void*>(address));
    EXPECT_EQ(V(xfer.Memory.Length), 10u);
    EXPECT_EQ(V(xfer.BytesWritten), 0u);
    // Fatal, because the checks after it read the block.
    ASSERT_TRUE(host::IsGlobalBlock(block));
    EXPECT_EQ(GlobalSize(block), 10u);
    EXPECT_EQ(address[9], 0xAB);
    // GlobalUnlock answers TRUE while locks remain: two locks less this one leave one. Had the
    // source dropped one, the count would reach zero and the answer would be FALSE.
    EXPECT_EQ(GlobalUnlock(block), TRUE) << "the source lost one of the application's locks";

    Rearm();
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_XFERDONE);
    EXPECT_EQ(V(xfer.Memory.Length), 3u * kWidth * kHeight);
    // Enlarging may have moved the block, so its handle is looked up from the returned address
    // instead of reusing the old one.
    HGLOBAL grown = GlobalHandle(V(xfer.Memory.TheMem));
    ASSERT_NE(grown, nullptr);
    // Releases the application's second lock, still held since before the failure.
    GlobalUnlock(grown);
    GlobalFree(grown);
}

TEST_F(MemoryFault, MemoryTransferIntoAHandleThatCannotGrowFailsAndKeepsIt) {
    Ready();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 10);
    TW_IMAGEMEMXFER xfer = {};
    xfer.Memory = {TWMF_APPOWNS | TWMF_HANDLE, 10, block};
    host::FailGlobalAllocs(1);
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_FAILURE);
    EXPECT_EQ(V(xfer.Memory.TheMem), block);
    EXPECT_TRUE(host::IsGlobalBlock(block));
    GlobalLock(block);
    // The lock just taken should be the only one, so releasing it reaches zero and answers FALSE.
    EXPECT_EQ(GlobalUnlock(block), FALSE) << "the source left the block locked";
    GlobalFree(block);
}

// Every capability reply needs one block: without it the answer is low memory.
TEST_F(MemoryFault, CapabilityRepliesAreLowMemoryAndHandOverNothing) {
    Open();
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_RESET, MSG_QUERYSUPPORT}) {
        TW_CAPABILITY capability = {ICAP_XFERMECH, 0, nullptr};
        // Asked for anew on each pass, since the message before has used up its failure.
        host::FailGlobalAllocs(1);
        EXPECT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, msg, &capability), TWRC_FAILURE) << msg;
        EXPECT_EQ(Condition(), TWCC_LOWMEMORY) << msg;
        EXPECT_EQ(V(capability.hContainer), nullptr) << msg;
    }
    EXPECT_EQ(host::LiveGlobalBlocks(), 0u);
    TW_CAPABILITY capability = {ICAP_XFERMECH, 0, nullptr};
    EXPECT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability), TWRC_SUCCESS);
    GlobalFree(capability.hContainer);
}

}  // namespace
