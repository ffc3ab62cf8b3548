// The container builders and reader and the fixed-point conversions, called directly.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "caps/containers.h"
#include "container_bytes.h"
#include "source_fixture.h"  // V()

#if !defined(_WIN32)
#include "stand_in_control.h"
#endif

namespace {

// One row pairs a float with whole + frac / 65536. The same type serves both directions, but the
// tables differ where the conversions are not exact inverses.
struct FixCase {
    float value;
    int16_t whole;
    uint16_t frac;
};

std::ostream& operator<<(std::ostream& out, const FixCase& c) { return out << c.value; }

class FloatToFix : public ::testing::TestWithParam<FixCase> {};

// The two negative values within range come out one 65536th above the exact result: -1.5 is
// exactly (-2, 0x8000), yet (-2, 0x8001) is expected, and -1000 gives (-1000, 1). Code that
// compares or matches such values depends on this, so a plainer rounding would break it.
TEST_P(FloatToFix, RoundsAsApplicationsHaveAlwaysReceived) {
    const TW_FIX32 fix = FloatToFix32(GetParam().value);
    EXPECT_EQ(fix.Whole, GetParam().whole);
    EXPECT_EQ(fix.Frac, GetParam().frac);
}

INSTANTIATE_TEST_SUITE_P(Values, FloatToFix,
                         ::testing::Values(FixCase{8.5f, 8, 0x8000}, FixCase{100.0f, 100, 0}, FixCase{0.0f, 0, 0},
                                           FixCase{255.0f, 255, 0}, FixCase{1000.0f, 1000, 0},
                                           FixCase{-1000.0f, -1000, 1}, FixCase{-1.5f, -2, 0x8001},
                                           FixCase{1.0f / 65536.0f, 0, 1}, FixCase{32767.0f, 32767, 0},
                                           // Beyond what a TW_FIX32 holds: saturated, not undefined.
                                           FixCase{1.0e9f, 32767, 0xFFFF}, FixCase{-1.0e9f, -32768, 0}));

class FixToFloat : public ::testing::TestWithParam<FixCase> {};

// (-1000, 1) gives exactly -1000 because floats of that size are 1/16384 apart and the extra
// 1/65536 is rounded away. Near 1.5 floats are fine enough to keep it, so the row for -1.5 has the
// exact fraction 0x8000 and not the 0x8001 that FloatToFix32 produces.
TEST_P(FixToFloat, IsTheNearestFloat) {
    TW_FIX32 fix;
    fix.Whole = GetParam().whole;
    fix.Frac = GetParam().frac;
    EXPECT_EQ(Fix32ToFloat(fix), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Values, FixToFloat,
                         ::testing::Values(FixCase{-1.5f, -2, 0x8000}, FixCase{-1000.0f, -1000, 1},
                                           FixCase{8.5f, 8, 0x8000}, FixCase{1.0f / 65536.0f, 0, 1},
                                           FixCase{-32768.0f, -32768, 0}, FixCase{255.0f, 255, 0}));

// Unknown types and the longer strings answer 2, so a size from here does not prove that a type is
// supported; ReadOneValueItem still refuses type 13.
TEST(ItemSizes, FollowTheItemTypes) {
    const struct {
        TW_UINT16 type;
        TW_UINT32 size;
    } cases[] = {{TWTY_INT8, 1},   {TWTY_INT16, 2},  {TWTY_INT32, 4},  {TWTY_UINT8, 1},     {TWTY_UINT16, 2},
                 {TWTY_UINT32, 4}, {TWTY_BOOL, 2},   {TWTY_FIX32, 4},  {TWTY_FRAME, 16},    {TWTY_STR32, 34},
                 {TWTY_STR64, 2},  {TWTY_STR255, 2}, {13, 2},          {0xFFFF, 2}};
    for (const auto& c : cases) EXPECT_EQ(ItemSize(c.type), c.size) << c.type;
}

TEST(OneValue, SixteenBitItemsAreZeroExtended) {
    const TW_INT16 minusOne = -1;
    TW_CAPABILITY capability = {CAP_XFERCOUNT, 0, nullptr};
    ASSERT_EQ(BuildOneValue(&minusOne, TWTY_INT16, capability), TWCC_SUCCESS);
    EXPECT_EQ(V(capability.ConType), TWON_ONEVALUE);
    const Bytes block = TakeReply(capability);
    // The block is the 6-byte one-value record plus the item size, here 6 + 2.
    ASSERT_EQ(block.size(), 8u);
    EXPECT_EQ(U16At(block, 0), TWTY_INT16);
    // The upper half is zero and not a copy of the sign: -1 gives 0x0000FFFF, not 0xFFFFFFFF.
    EXPECT_EQ(U32At(block, 2), 0x0000FFFFu);
}

TEST(OneValue, StringIsCopiedWholeFromOffsetTwo) {
    StoredStr32 text = {"FLOYD/STEINBURG"};
    TW_CAPABILITY capability = {ICAP_HALFTONES, 0, nullptr};
    ASSERT_EQ(BuildOneValue(&text, TWTY_STR32, capability), TWCC_SUCCESS);
    const Bytes block = TakeReply(capability);
    // 6 + 34 bytes. The string takes offsets 2 to 35, which leaves 4 bytes behind it.
    ASSERT_EQ(block.size(), 40u);
    EXPECT_EQ(U16At(block, 0), TWTY_STR32);
    EXPECT_EQ(Slice(block, 2, 34), Str32("FLOYD/STEINBURG"));
}

TEST(OneValue, FixedPointKeepsItsExactValue) {
    const TW_FIX32 level = {-251, 0xC000};  // -250.25, which a float round trip would put one unit above
    TW_CAPABILITY capability = {ICAP_BRIGHTNESS, 0, nullptr};
    ASSERT_EQ(BuildOneValue(&level, TWTY_FIX32, capability), TWCC_SUCCESS);
    EXPECT_EQ(TakeReply(capability), Concat({Le16({TWTY_FIX32}), Fix(-251, 0xC000), Bytes(4, 0)}));
}

TEST(Frames, LeaveLeftFirstAndComeBackTopFirst) {
    // Four different numbers, so that any two swapped edges would show.
    const StoredFrame stored = {1.0f, 2.0f, 3.0f, 4.0f};  // top, left, right, bottom
    TW_CAPABILITY capability = {ICAP_FRAMES, 0, nullptr};
    ASSERT_EQ(BuildOneValue(&stored, TWTY_FRAME, capability), TWCC_SUCCESS);
    HGLOBAL block = capability.hContainer;
    EXPECT_EQ(GlobalSize(block), 22u);
    StoredFrame read = {};
    // The builder's own block is read back while the capability still holds it; TakeReply frees it
    // and so has to come last.
    ASSERT_TRUE(ReadOneValueItem(capability, &read, sizeof read));
    EXPECT_EQ(read.top, 1.0f);
    EXPECT_EQ(read.left, 2.0f);
    EXPECT_EQ(read.right, 3.0f);
    EXPECT_EQ(read.bottom, 4.0f);
    const Bytes bytes = TakeReply(capability);
    EXPECT_EQ(Slice(bytes, 2, 16), Frame(Fix(2, 0), Fix(1, 0), Fix(3, 0), Fix(4, 0)));
}

TEST(Enumeration, ThreeWordsMakeTwentyOneBytes) {
    const TW_UINT16 items[] = {0, 1, 2};
    TW_CAPABILITY capability = {ICAP_XFERMECH, 0, nullptr};
    // The braces give item type, item count, current index and default index. The header takes 14
    // bytes, the words 3 * 2, and one zero byte follows: 21.
    ASSERT_EQ(BuildEnumeration(items, capability, {TWTY_UINT16, 3, 2, 1}), TWCC_SUCCESS);
    EXPECT_EQ(V(capability.ConType), TWON_ENUMERATION);
    const Bytes block = TakeReply(capability);
    EXPECT_EQ(block, Concat({Le16({TWTY_UINT16}), Le32(3), Le32(2), Le32(1), Le16({0, 1, 2}), Bytes{0}}));
}

TEST(Enumeration, FixedPointItemsKeepTheirExactValues) {
    const TW_FIX32 items[] = {{-1000, 0}, {500, 1}};  // 500 + 1/65536 has more digits than a float
    TW_CAPABILITY capability = {ICAP_BRIGHTNESS, 0, nullptr};
    ASSERT_EQ(BuildEnumeration(items, capability, {TWTY_FIX32, 2, 0, 0}), TWCC_SUCCESS);
    const Bytes block = TakeReply(capability);
    ASSERT_EQ(block.size(), 23u);
    EXPECT_EQ(Slice(block, 14, 8), Concat({Fix(-1000, 0), Fix(500, 1)}));
}

TEST(Enumeration, StringsKeepAtMostThirtyTwoCharacters) {
    StoredStr32 items[2] = {};
    // The array was zeroed, so the byte after the 33 letters is the terminator. The builder must
    // cut the text to 32 letters and clear the last 2 bytes of the field.
    memset(items[0].text, 'A', 33);  // one character too many, then the terminator
    strcpy(items[1].text, "ORDERED");
    TW_CAPABILITY capability = {ICAP_HALFTONES, 0, nullptr};
    ASSERT_EQ(BuildEnumeration(items, capability, {TWTY_STR32, 2, 1, 0}), TWCC_SUCCESS);
    const Bytes block = TakeReply(capability);
    ASSERT_EQ(block.size(), 14u + 68u + 1u);
    EXPECT_EQ(Slice(block, 14, 34), Concat({Bytes(32, 'A'), Bytes(2, 0)}));
    // Strings stand 34 bytes apart, so the second starts at 14 + 34 = 48.
    EXPECT_EQ(Slice(block, 48, 34), Str32("ORDERED"));
}

TEST(Array, HoldsTheItemsAndOneByteMore) {
    const TW_UINT16 items[] = {0x1005, 0x111F};
    TW_CAPABILITY capability = {CAP_SUPPORTEDCAPS, 0, nullptr};
    ASSERT_EQ(BuildArray(items, capability, {TWTY_UINT16, 2}), TWCC_SUCCESS);
    EXPECT_EQ(V(capability.ConType), TWON_ARRAY);
    // An array has no indexes, so its items start at 6, and the block is 6 + 4 + 1 = 11 bytes
    // long.
    EXPECT_EQ(TakeReply(capability), Concat({Le16({TWTY_UINT16}), Le32(2), Le16({0x1005, 0x111F}), Bytes{0}}));
}

TEST(Range, CopiesTheFivePreparedFields) {
    TW_CAPABILITY capability = {ICAP_BRIGHTNESS, 0, nullptr};
    // The numbers are copied as raw 32-bit words although the type is TWTY_FIX32: 1 arrives as 01
    // 00 00 00, which means (1, 0) only because Whole is the low word. Callers convert floats
    // before the call. Unlike the enumeration and the array, the range gets no extra byte.
    ASSERT_EQ(BuildRange(capability, {TWTY_FIX32, 1, 2, 3, 4, 5}), TWCC_SUCCESS);
    EXPECT_EQ(V(capability.ConType), TWON_RANGE);
    EXPECT_EQ(TakeReply(capability), Concat({Le16({TWTY_FIX32}), Le32(1), Le32(2), Le32(3), Le32(4), Le32(5)}));
}

TEST(FindItem, GivesTheFirstEqualItemOrTheCount) {
    const TW_UINT16 items[] = {2, 5, 2};
    const TW_UINT16 two = 2, five = 5, seven = 7;
    EXPECT_EQ(FindItemIndex(items, 3, 2, &two), 0u);
    EXPECT_EQ(FindItemIndex(items, 3, 2, &five), 1u);
    // A missing item is reported as the item count, so a caller must compare the result with the
    // count before using it as an index. With an empty list that result is 0.
    EXPECT_EQ(FindItemIndex(items, 3, 2, &seven), 3u);
    EXPECT_EQ(FindItemIndex(items, 0, 2, &two), 0u);
}

// Reads `bytes` as the application's block into a buffer of `bufferSize`.
bool ReadBack(const Bytes& bytes, void* buffer, TW_UINT32 bufferSize) {
    TW_CAPABILITY capability = {0, TWON_ONEVALUE, MakeBlock(bytes)};
    const bool read = ReadOneValueItem(capability, buffer, bufferSize);
    // Reading does not take the block over, so it is freed here whether the read succeeded or not.
    GlobalFree(capability.hContainer);
    return read;
}

TEST(ReadOneValue, TakesTheItemInStoredForm) {
    TW_FIX32 level = {};
    ASSERT_TRUE(ReadBack(OneValueBytes(TWTY_FIX32, Fix(500, 1)), &level, sizeof level));
    EXPECT_EQ(level.Whole, 500);
    EXPECT_EQ(level.Frac, 1);
    TW_UINT16 word = 0;
    ASSERT_TRUE(ReadBack(OneValueBytes(TWTY_UINT16, Le16({0x1234, 0xFFFF})), &word, sizeof word));
    EXPECT_EQ(word, 0x1234);
}

TEST(ReadOneValue, StringKeepsAtMostThirtyTwoCharacters) {
    Bytes field(34, 'B');  // not terminated at all
    StoredStr32 text;
    // The fill makes any byte the reader leaves unwritten show up in the comparison, which covers
    // all 34.
    memset(&text, 0x55, sizeof text);
    ASSERT_TRUE(ReadBack(OneValueBytes(TWTY_STR32, field), &text, sizeof text));
    EXPECT_EQ(Bytes(text.text, text.text + 34), Concat({Bytes(32, 'B'), Bytes(2, 0)}));
}

TEST(ReadOneValue, ReadsNothingItCannotHoldOrThatIsNotThere) {
    uint8_t buffer[40];
    memset(buffer, 0x55, sizeof buffer);
    EXPECT_FALSE(ReadBack(OneValueBytes(13, Le32(7)), buffer, sizeof buffer));         // unknown type
    EXPECT_FALSE(ReadBack(OneValueBytes(TWTY_FRAME, Bytes(16, 1)), buffer, 4));        // buffer too small
    EXPECT_FALSE(ReadBack(Concat({Le16({TWTY_FRAME}), Bytes(15, 1)}), buffer, 16));    // block too short
    EXPECT_FALSE(ReadBack(Bytes{TWTY_UINT16}, buffer, sizeof buffer));                  // no whole item type
    // A refused read must not have written even part of an item, so the whole buffer still holds
    // its fill.
    EXPECT_EQ(Bytes(buffer, buffer + sizeof buffer), Bytes(sizeof buffer, 0x55));
    TW_CAPABILITY none = {0, TWON_ONEVALUE, nullptr};
    EXPECT_FALSE(ReadOneValueItem(none, buffer, sizeof buffer));
}

#if !defined(_WIN32)
TEST(Builders, AnswerLowMemoryAndHandOverNothingWhenAllocationFails) {
    host::Reset();
    const TW_UINT16 word = 1;
    for (int builder = 0; builder < 4; ++builder) {
        // The odd starting values show what a failure changes: the handle is cleared, so the
        // application has nothing to free, while ConType stays as it was.
        TW_CAPABILITY capability = {ICAP_XFERMECH, 0x7777, reinterpret_cast<TW_HANDLE>(0x1)};
        // Set anew for each builder, as one failure is requested per pass.
        host::FailGlobalAllocs(1);
        TW_UINT16 code = 0;
        switch (builder) {
            case 0: code = BuildOneValue(&word, TWTY_UINT16, capability); break;
            case 1: code = BuildEnumeration(&word, capability, {TWTY_UINT16, 1, 0, 0}); break;
            case 2: code = BuildRange(capability, {TWTY_FIX32, 0, 0, 0, 0, 0}); break;
            default: code = BuildArray(&word, capability, {TWTY_UINT16, 1}); break;
        }
        EXPECT_EQ(code, TWCC_LOWMEMORY) << builder;
        EXPECT_EQ(V(capability.hContainer), nullptr) << builder;
        EXPECT_EQ(V(capability.ConType), 0x7777) << builder;
    }
    EXPECT_EQ(host::LiveGlobalBlocks(), 0u);
}
#endif

}  // namespace
