// The native stand-in's global memory behaves as Windows' does where code can
// get it wrong: a movable block's handle is not its address.
#include <gtest/gtest.h>

#include <cstring>

#include "stand_in_control.h"

namespace {

class GlobalMemory : public ::testing::Test {
protected:
    void TearDown() override { host::Reset(); }
};

TEST_F(GlobalMemory, AMovableBlocksHandleIsNotItsAddress) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
    ASSERT_NE(block, nullptr);
    void* address = GlobalLock(block);
    ASSERT_NE(address, nullptr);
    EXPECT_NE(address, static_cast<void*>(block));
    EXPECT_EQ(GlobalHandle(address), block);
    // Nothing answers to the handle taken for an address.
    EXPECT_EQ(GlobalHandle(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 16u);
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(GlobalMemory, TwoMovableBlocksHaveDistinctHandles) {
    HGLOBAL first = GlobalAlloc(GMEM_MOVEABLE, 8);
    HGLOBAL second = GlobalAlloc(GMEM_MOVEABLE, 8);
    EXPECT_NE(first, second);
    EXPECT_NE(GlobalLock(first), GlobalLock(second));
    GlobalFree(first);
    GlobalFree(second);
}

TEST_F(GlobalMemory, AFixedBlocksHandleIsItsAddress) {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, 8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalLock(block), static_cast<void*>(block));
    EXPECT_EQ(GlobalHandle(block), block);
    GlobalUnlock(block);
    GlobalFree(block);
}

// A movable block keeps its handle when it grows, and its bytes.
TEST_F(GlobalMemory, AMovableBlockKeepsItsHandleWhenItGrows) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    memcpy(GlobalLock(block), "abc", 4);
    GlobalUnlock(block);
    HGLOBAL grown = GlobalReAlloc(block, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_EQ(grown, block);
    const auto* bytes = static_cast<const char*>(GlobalLock(grown));
    EXPECT_STREQ(bytes, "abc");
    EXPECT_EQ(bytes[4095], 0);
    EXPECT_EQ(GlobalHandle(bytes), grown);
    GlobalUnlock(grown);
    GlobalFree(grown);
    EXPECT_EQ(host::LiveGlobalBlocks(), 0u);
}

}  // namespace
