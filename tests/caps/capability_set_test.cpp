// MSG_SET and MSG_RESET: which values are taken, what the application's block
// must hold, and how long a value lasts.
#include <ostream>
#include <string>

#include "caps_fixture.h"

namespace {

// These build the whole block an application sends: the item type in 2 bytes, followed by the
// item. The type is part of what is tested, since the right value under the wrong type is refused.
Bytes OneU16(uint16_t v) { return OneValueBytes(TWTY_UINT16, Le16({v})); }
Bytes OneBool(uint16_t v) { return OneValueBytes(TWTY_BOOL, Le16({v})); }
// The value is whole + frac / 65536, and the fraction counts upwards for negative numbers too:
// (-251, 0xC000) is -251 + 0.75 = -250.25, and (-1, 0xFFFF) is -1/65536, just below zero.
Bytes OneFix(int16_t whole, uint16_t frac) { return OneValueBytes(TWTY_FIX32, Fix(whole, frac)); }
Bytes OneStr(const Bytes& field) { return OneValueBytes(TWTY_STR32, field); }

// Keeps the terminator after the text and fills bytes behind it, to show that a comparison stops
// at the terminator. Text, terminator and tail must fit the field: ORDERED with XYZ takes 7 + 1 +
// 3 = 11 of 34 bytes.
Bytes Str32WithTail(const char* text, const char* tail) {
    Bytes field = Str32(text);
    memcpy(field.data() + strlen(text) + 1, tail, strlen(tail));
    return field;
}

// The Item field of a one-value block: 4 bytes, or the whole item where it is larger.
Bytes ItemField(const Bytes& block) {
    // Besides marking a block too short for an Item field, this keeps the unsigned subtraction
    // below from wrapping round.
    if (block.size() < 6) return Bytes();
    // Skips the 2-byte item type. An 8-byte answer, as for a 16-bit value, leaves 8 - 6 = 2, which
    // is raised to 4, so the bytes after the value are compared as well; a 22-byte block gives the
    // 16 bytes of a frame.
    return Slice(block, 2, block.size() - 6 > 4 ? block.size() - 6 : 4);
}

struct SetCase {
    const char* name;
    TW_UINT16 cap;
    Bytes sent;     // the whole one-value block
    Bytes current;  // Item field of MSG_GETCURRENT afterwards; empty: refused
};

std::ostream& operator<<(std::ostream& out, const SetCase& c) { return out << c.name; }

// The one frame that is accepted, from 0 to 11 in both directions. It is initialised at run time
// and copied into the tables below, so it must stay above them.
const Bytes kFrame11 = Frame(Fix(0, 0), Fix(0, 0), Fix(11, 0), Fix(11, 0));

// A 16-bit value is expected as two words, the value and then zero, so stray bytes in the upper
// half of the Item field fail the case. An empty expectation means refusal and also selects the
// other branch of the test, so an accepted case must always name its bytes.
const SetCase kSetCases[] = {
    {"XferMechMemory", ICAP_XFERMECH, OneU16(TWSX_MEMORY), Le16({2, 0})},
    {"XferMechFile", ICAP_XFERMECH, OneU16(TWSX_FILE), Le16({1, 0})},
    {"XferMechUnknown", ICAP_XFERMECH, OneU16(3), {}},
    {"XferMechAsUint32", ICAP_XFERMECH, OneValueBytes(TWTY_UINT32, Le32(TWSX_MEMORY)), {}},
    {"XferMechAsInt16", ICAP_XFERMECH, OneValueBytes(TWTY_INT16, Le16({TWSX_MEMORY})), {}},
    {"UnitsPixels", ICAP_UNITS, OneU16(5), Le16({5, 0})},
    {"UnitsPoints", ICAP_UNITS, OneU16(3), {}},
    {"PixelFlavorVanilla", ICAP_PIXELFLAVOR, OneU16(1), Le16({1, 0})},
    {"BitDepthReductionDiffusion", ICAP_BITDEPTHREDUCTION, OneU16(3), Le16({3, 0})},
    {"BitDepthReductionPattern", ICAP_BITDEPTHREDUCTION, OneU16(2), {}},
    {"PixelTypeRgb", ICAP_PIXELTYPE, OneU16(TWPT_RGB), Le16({2, 0})},
    {"PixelTypeBlackWhite", ICAP_PIXELTYPE, OneU16(0), {}},
    {"BitDepth24", ICAP_BITDEPTH, OneU16(24), Le16({24, 0})},
    {"BitDepth24ByPrivateId", 0x9002, OneU16(24), Le16({24, 0})},
    {"BitDepth8", ICAP_BITDEPTH, OneU16(8), {}},
    {"AutoBrightOn", ICAP_AUTOBRIGHT, OneBool(1), Le16({1, 0})},
    {"AutoBrightTwo", ICAP_AUTOBRIGHT, OneBool(2), {}},
    {"IndicatorsOff", CAP_INDICATORS, OneBool(0), Le16({0, 0})},
    {"UndefinedImageSizeOn", ICAP_UNDEFINEDIMAGESIZE, OneBool(1), Le16({1, 0})},
    // A range (Highlight, Shadow, Threshold: 0 to 255 by 1; Brightness,
    // Contrast: -1000 to 1000 by 1000) takes every value from its minimum to
    // its maximum, between its steps too, and keeps it exactly as sent,
    // fractions to the last 1/65536; beyond a bound, by as little as 1/65536,
    // it is refused.
    {"Highlight255", ICAP_HIGHLIGHT, OneFix(255, 0), Fix(255, 0)},
    {"Highlight0", ICAP_HIGHLIGHT, OneFix(0, 0), Fix(0, 0)},
    {"Highlight37", ICAP_HIGHLIGHT, OneFix(37, 0), Fix(37, 0)},
    {"HighlightHalfStep", ICAP_HIGHLIGHT, OneFix(128, 0x8000), Fix(128, 0x8000)},
    {"HighlightJustBelowMaximum", ICAP_HIGHLIGHT, OneFix(254, 0xFFFF), Fix(254, 0xFFFF)},
    {"HighlightJustAboveMaximum", ICAP_HIGHLIGHT, OneFix(255, 1), {}},
    {"HighlightJustBelowMinimum", ICAP_HIGHLIGHT, OneFix(-1, 0xFFFF), {}},
    {"Highlight256", ICAP_HIGHLIGHT, OneFix(256, 0), {}},
    {"HighlightMinusOne", ICAP_HIGHLIGHT, OneFix(-1, 0), {}},
    {"Shadow1", ICAP_SHADOW, OneFix(1, 0), Fix(1, 0)},
    {"ShadowSmallestFraction", ICAP_SHADOW, OneFix(0, 1), Fix(0, 1)},
    {"ShadowJustAboveMaximum", ICAP_SHADOW, OneFix(255, 1), {}},
    {"Threshold200", ICAP_THRESHOLD, OneFix(200, 0), Fix(200, 0)},
    {"ThresholdQuarterStep", ICAP_THRESHOLD, OneFix(200, 0x4000), Fix(200, 0x4000)},
    {"ThresholdJustBelowMinimum", ICAP_THRESHOLD, OneFix(-1, 0xFFFF), {}},
    {"BrightnessZero", ICAP_BRIGHTNESS, OneFix(0, 0), Fix(0, 0)},
    {"BrightnessMinimum", ICAP_BRIGHTNESS, OneFix(-1000, 0), Fix(-1000, 0)},
    // The minimum as the range reports it (fix32.h).
    {"BrightnessMinimumAsSent", ICAP_BRIGHTNESS, OneFix(-1000, 1), Fix(-1000, 1)},
    {"BrightnessMaximum", ICAP_BRIGHTNESS, OneFix(1000, 0), Fix(1000, 0)},
    {"BrightnessSliderHalfway", ICAP_BRIGHTNESS, OneFix(500, 0), Fix(500, 0)},
    {"BrightnessSliderQuarterDown", ICAP_BRIGHTNESS, OneFix(-250, 0), Fix(-250, 0)},
    {"BrightnessNearlyMinimum", ICAP_BRIGHTNESS, OneFix(-999, 0), Fix(-999, 0)},
    {"BrightnessNegativeFraction", ICAP_BRIGHTNESS, OneFix(-251, 0xC000), Fix(-251, 0xC000)},
    // 500 + 1/65536 needs more digits than a float holds.
    {"BrightnessFinestFraction", ICAP_BRIGHTNESS, OneFix(500, 1), Fix(500, 1)},
    {"BrightnessJustBelowMaximum", ICAP_BRIGHTNESS, OneFix(999, 0xFFFF), Fix(999, 0xFFFF)},
    {"BrightnessJustAboveMaximum", ICAP_BRIGHTNESS, OneFix(1000, 1), {}},
    {"BrightnessJustBelowMinimum", ICAP_BRIGHTNESS, OneFix(-1001, 0xFFFF), {}},
    {"BrightnessAboveMaximum", ICAP_BRIGHTNESS, OneFix(1001, 0), {}},
    {"BrightnessBelowMinimum", ICAP_BRIGHTNESS, OneFix(-1001, 0), {}},
    {"BrightnessLargest", ICAP_BRIGHTNESS, OneFix(32767, 0xFFFF), {}},
    {"BrightnessSmallest", ICAP_BRIGHTNESS, OneFix(-32768, 0), {}},
    {"ContrastMinimum", ICAP_CONTRAST, OneFix(-1000, 0), Fix(-1000, 0)},
    {"ContrastSliderHalfway", ICAP_CONTRAST, OneFix(500, 0), Fix(500, 0)},
    {"ContrastSliderQuarterDown", ICAP_CONTRAST, OneFix(-250, 0), Fix(-250, 0)},
    {"ContrastJustAboveMaximum", ICAP_CONTRAST, OneFix(1000, 1), {}},
    {"HalftonesOrdered", ICAP_HALFTONES, OneStr(Str32("ORDERED")), Str32("ORDERED")},
    {"HalftonesOrderedWithTail", ICAP_HALFTONES, OneStr(Str32WithTail("ORDERED", "XYZ")), Str32("ORDERED")},
    {"HalftonesLowerCase", ICAP_HALFTONES, OneStr(Str32("ordered")), {}},
    {"HalftonesNone", ICAP_HALFTONES, OneStr(Str32("NONE")), {}},
    {"FramesWholePage", ICAP_FRAMES, OneValueBytes(TWTY_FRAME, kFrame11), kFrame11},
    {"FramesNarrower", ICAP_FRAMES,
     OneValueBytes(TWTY_FRAME, Frame(Fix(0, 0), Fix(0, 0), Fix(8, 0x8000), Fix(11, 0))), {}},
};

class SetValue : public CapsFixture, public ::testing::WithParamInterface<SetCase> {
protected:
    // Uses EXPECT because a fatal assertion can stand only in a function that returns void. After
    // a failed call the test goes on with whatever block came back.
    Bytes CurrentItem(TW_UINT16 cap, TW_UINT16 msg = MSG_GETCURRENT) {
        const Reply reply = Ask(cap, msg);
        EXPECT_EQ(reply.rc, TWRC_SUCCESS);
        return ItemField(reply.block);
    }
};

TEST_P(SetValue, StoresExactlyAnAllowedValueOrRefuses) {
    const SetCase& c = GetParam();
    // Read before the value is sent, as it serves twice: it is what a refused value must leave as
    // current, and what must still be the default after either outcome.
    const Bytes defaultItem = CurrentItem(c.cap, MSG_GETDEFAULT);
    TW_UINT16 condition = 0;
    const TW_UINT16 rc = Set(c.cap, c.sent, &condition);
    if (c.current.empty()) {
        EXPECT_EQ(rc, TWRC_FAILURE);
        EXPECT_EQ(condition, TWCC_BADVALUE);
        // Nothing was set earlier in this test, so an unchanged current value equals the default.
        EXPECT_EQ(CurrentItem(c.cap), defaultItem);
    } else {
        EXPECT_EQ(rc, TWRC_SUCCESS);
        EXPECT_EQ(condition, TWCC_SUCCESS);
        // Compares as many bytes as the case names: 4 for a number, 16 for a frame, 34 for a
        // string.
        EXPECT_EQ(Slice(CurrentItem(c.cap), 0, c.current.size()), c.current);
    }
    // Setting moves the current value alone; the default has to survive it, or a later MSG_RESET
    // would return to the wrong value.
    EXPECT_EQ(CurrentItem(c.cap, MSG_GETDEFAULT), defaultItem);
}

TEST_P(SetValue, ResetAnswersWithTheDefaultAndMakesItCurrent) {
    const SetCase& c = GetParam();
    const Bytes defaultItem = CurrentItem(c.cap, MSG_GETDEFAULT);
    // The result is not checked, because the table also holds refused values. MSG_RESET must give
    // the same answer after a refusal as after a change.
    Set(c.cap, c.sent);
    const Reply reset = Ask(c.cap, MSG_RESET);
    EXPECT_EQ(reset.rc, TWRC_SUCCESS);
    EXPECT_EQ(reset.condition, TWCC_SUCCESS);
    EXPECT_EQ(reset.conType, TWON_ONEVALUE);
    EXPECT_EQ(ItemField(reset.block), defaultItem);
    // Asks again, since the reply to MSG_RESET could show the default without having stored it.
    EXPECT_EQ(CurrentItem(c.cap), defaultItem);
}

// The case name becomes part of the test name, so it must be unique in the table and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Values, SetValue, ::testing::ValuesIn(kSetCases),
                         [](const ::testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

using Negotiation = CapsFixture;

// Runs past both ends of the allowed values and through the gap at 0. Negative counts travel as
// their 16-bit pattern, -1 as 0xFFFF, and are read as signed because the item type is TWTY_INT16.
TEST_F(Negotiation, XferCountTakesMinusOneAndOneToTwentyFive) {
    for (int count = -3; count <= 27; ++count) {
        TW_UINT16 condition = 0;
        const TW_UINT16 rc = Set(CAP_XFERCOUNT, OneValueBytes(TWTY_INT16, Le16({static_cast<uint16_t>(count)})),
                                 &condition);
        const bool allowed = count == -1 || (count >= 1 && count <= 25);
        EXPECT_EQ(rc, allowed ? TWRC_SUCCESS : TWRC_FAILURE) << count;
        EXPECT_EQ(condition, allowed ? TWCC_SUCCESS : TWCC_BADVALUE) << count;
    }
    const Reply current = Ask(CAP_XFERCOUNT, MSG_GETCURRENT);
    // The loop ends with 26 and 27, which are refused, so the current value remains 25. Reading 32
    // bits also checks that the upper half of the Item field is zero.
    EXPECT_EQ(U32At(current.block, 2), 25u);  // the last one taken
}

// An enumeration block holds the item type at byte 0, the number of items at 2, the current index
// at 6, the default index at 10 and the items from 14. The indexes count from 0, so 2 means that
// memory transfer is the third item.
TEST_F(Negotiation, XferMechMemoryShowsInTheEnumerationUntilReset) {
    ASSERT_EQ(Set(ICAP_XFERMECH, OneU16(TWSX_MEMORY)), TWRC_SUCCESS);
    Reply get = Ask(ICAP_XFERMECH, MSG_GET);
    EXPECT_EQ(U32At(get.block, 6), 2u);   // CurrentIndex
    EXPECT_EQ(U32At(get.block, 10), 0u);  // DefaultIndex
    const Reply reset = Ask(ICAP_XFERMECH, MSG_RESET);
    // The answer has 8 bytes: 2 for the type, 4 for the Item field and 2 more that must be zero.
    EXPECT_EQ(reset.block, Concat({Le16({TWTY_UINT16}), Le32(TWSX_NATIVE), Bytes(2, 0)}));
    // The enumeration is fetched anew, because the earlier block is a snapshot that a reset does
    // not alter.
    get = Ask(ICAP_XFERMECH, MSG_GET);
    EXPECT_EQ(U32At(get.block, 6), 0u);
}

TEST_F(Negotiation, HalftonesOrderedIsTheSecondItem) {
    ASSERT_EQ(Set(ICAP_HALFTONES, OneStr(Str32("ORDERED"))), TWRC_SUCCESS);
    const Reply get = Ask(ICAP_HALFTONES, MSG_GET);
    EXPECT_EQ(U32At(get.block, 6), 1u);
    EXPECT_EQ(U32At(get.block, 10), 0u);
}

// A range block holds the item type at byte 0, then five 4-byte values: minimum at 2, maximum at
// 6, step at 10, default at 14 and current at 18. The default stays 128 while the current value
// moves to 255.
TEST_F(Negotiation, HighlightSetShowsAsTheRangesCurrentValue) {
    ASSERT_EQ(Set(ICAP_HIGHLIGHT, OneFix(255, 0)), TWRC_SUCCESS);
    const Reply get = Ask(ICAP_HIGHLIGHT, MSG_GET);
    EXPECT_EQ(U32At(get.block, 14), FixWord(128, 0));  // DefaultValue
    EXPECT_EQ(U32At(get.block, 18), FixWord(255, 0));  // CurrentValue
}

// Sends -250.25, which lies between two steps of 1000. The value must be neither rounded to a step
// nor allowed to shift the bounds or the step that the range reports.
TEST_F(Negotiation, AValueBetweenStepsIsTheRangesCurrentValueAndChangesNothingElseOfIt) {
    const Bytes before = Ask(ICAP_BRIGHTNESS, MSG_GET).block;
    ASSERT_EQ(Set(ICAP_BRIGHTNESS, OneFix(-251, 0xC000)), TWRC_SUCCESS);
    const Bytes after = Ask(ICAP_BRIGHTNESS, MSG_GET).block;
    // Fatal on purpose: the comparisons below rely on fixed offsets, with the last value in bytes
    // 18 to 21.
    ASSERT_EQ(after.size(), 22u);
    EXPECT_EQ(Slice(after, 0, 18), Slice(before, 0, 18));  // item type, bounds, step, default
    EXPECT_EQ(U32At(after, 18), FixWord(-251, 0xC000));    // CurrentValue
}

// Closes the source and opens it again under another application id. The three capabilities cover
// a word, a fixed-point number and a string, so a value of each kind is seen to survive the change
// of application.
TEST_F(Negotiation, ValuesOutlastTheApplicationThatSetThem) {
    ASSERT_EQ(Set(ICAP_XFERMECH, OneU16(TWSX_MEMORY)), TWRC_SUCCESS);
    ASSERT_EQ(Set(ICAP_HIGHLIGHT, OneFix(200, 0)), TWRC_SUCCESS);
    ASSERT_EQ(Set(ICAP_HALFTONES, OneStr(Str32("ORDERED"))), TWRC_SUCCESS);
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    // A different id makes the second opening come from another application, so values kept per
    // application would show their defaults here.
    app.Id = 8;
    Open();
    EXPECT_EQ(Slice(Ask(ICAP_XFERMECH, MSG_GETCURRENT).block, 2, 2), Le16({TWSX_MEMORY}));
    EXPECT_EQ(Slice(Ask(ICAP_HIGHLIGHT, MSG_GETCURRENT).block, 2, 4), Fix(200, 0));
    EXPECT_EQ(Slice(Ask(ICAP_HALFTONES, MSG_GETCURRENT).block, 2, 34), Str32("ORDERED"));
}

// Puts the state in place directly instead of walking through the calls that lead to it. Setting
// and resetting must succeed in each of these states and must not move the source to another one.
TEST_F(Negotiation, AnswersInEveryState) {
    for (TW_UINT32 state : {kStateLoaded, kStateOpen, kStateEnabled, kStateXferReady, kStateTransferring}) {
        context().state = state;
        EXPECT_EQ(Set(ICAP_XFERMECH, OneU16(TWSX_FILE)), TWRC_SUCCESS) << state;
        // Also brings the default back, so the next state starts from the same value and its set
        // is a real change.
        EXPECT_EQ(Ask(ICAP_XFERMECH, MSG_RESET).rc, TWRC_SUCCESS) << state;
        EXPECT_EQ(context().state, state);
    }
}

// Only a one-value names the value to set. Any other container is refused
// and changes nothing, whatever its first item happens to be: an
// enumeration's count, a range's minimum.
struct ContainerCase {
    const char* name;
    TW_UINT16 cap;
    TW_UINT16 conType;
    Bytes sent;
};

std::ostream& operator<<(std::ostream& out, const ContainerCase& c) { return out << c.name; }

// The default index is fixed at 0. The number of items is written as given and not counted from
// the list, so the caller has to keep the two in step.
Bytes EnumerationU16(uint32_t numItems, uint32_t currentIndex, std::initializer_list<uint16_t> items) {
    return Concat({Le16({TWTY_UINT16}), Le32(numItems), Le32(currentIndex), Le32(0), Le16(items)});
}

// The arguments follow the order of the block except that the default, fixed at 0, stands between
// step and current.
Bytes RangeFix(const Bytes& minimum, const Bytes& maximum, const Bytes& step, const Bytes& current) {
    return Concat({Le16({TWTY_FIX32}), minimum, maximum, step, Fix(0, 0), current});
}

// Most of these would pass if the container type were ignored: the enumeration of two items has
// the count 2 where a one-value has its item, and 2 is TWSX_MEMORY. The range that starts at -1000
// likewise shows an allowed brightness there. The last two are valid one-value blocks under a
// wrong label, so the label alone must cause the refusal.
const ContainerCase kContainerCases[] = {
    {"EnumerationOfMemoryOnly", ICAP_XFERMECH, TWON_ENUMERATION, EnumerationU16(1, 0, {TWSX_MEMORY})},
    {"EnumerationOfFileAndMemory", ICAP_XFERMECH, TWON_ENUMERATION, EnumerationU16(2, 1, {TWSX_FILE, TWSX_MEMORY})},
    {"ArrayOfMemory", ICAP_XFERMECH, TWON_ARRAY, Concat({Le16({TWTY_UINT16}), Le32(1), Le16({TWSX_MEMORY})})},
    {"RangeWithStepZero", ICAP_BRIGHTNESS, TWON_RANGE, RangeFix(Fix(-1000, 0), Fix(1000, 0), Fix(0, 0), Fix(500, 0))},
    {"RangeWithMinimumAboveMaximum", ICAP_BRIGHTNESS, TWON_RANGE,
     RangeFix(Fix(1000, 0), Fix(-1000, 0), Fix(1, 0), Fix(500, 0))},
    {"WellFormedRange", ICAP_BRIGHTNESS, TWON_RANGE, RangeFix(Fix(-1000, 0), Fix(1000, 0), Fix(1, 0), Fix(1000, 0))},
    {"OneValueLabelledNoContainer", ICAP_XFERMECH, 0, OneU16(TWSX_MEMORY)},
    {"OneValueLabelledDontCare", ICAP_XFERMECH, 0xFFFF, OneU16(TWSX_MEMORY)},
};

class SentContainer : public CapsFixture, public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(SentContainer, OtherThanAOneValueIsRefusedAndChangesNothing) {
    const ContainerCase& c = GetParam();
    const Bytes before = Ask(c.cap, MSG_GETCURRENT).block;
    // The capability record is built by hand so that the container type can be chosen and the
    // record inspected after the call.
    HGLOBAL block = MakeBlock(c.sent);
    TW_CAPABILITY capability = {c.cap, c.conType, block};
    EXPECT_EQ(Capability(MSG_SET, capability), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
    EXPECT_EQ(V(capability.ConType), c.conType);
    // A refused MSG_SET hands the record back as it came, with the same type and handle. The block
    // still belongs to the caller, who frees it below.
    EXPECT_EQ(V(capability.hContainer), block);
    GlobalFree(block);
    EXPECT_EQ(Ask(c.cap, MSG_GETCURRENT).block, before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SentContainer, ::testing::ValuesIn(kContainerCases),
                         [](const ::testing::TestParamInfo<ContainerCase>& info) {
                             return std::string(info.param.name);
                         });

struct BlockCase {
    const char* name;
    TW_UINT16 cap;
    Bytes block;  // exactly the bytes the application allocated
    bool accepted;
};

std::ostream& operator<<(std::ostream& out, const BlockCase& c) { return out << c.name; }

// The size must not exceed that of the bytes given, as nothing checks it here.
Bytes Cut(const Bytes& bytes, size_t size) { return Bytes(bytes.begin(), bytes.begin() + size); }

// The limit is the 2-byte type plus the item's own size: 2 + 2 = 4 for a word, 2 + 4 = 6 for a
// fixed-point number, 2 + 16 = 18 for a frame, 2 + 34 = 36 for a string. A word is therefore taken
// from 4 bytes, although the Item field of an answer is 4 bytes wide by itself. Bytes beyond the
// item are ignored.
const BlockCase kBlockCases[] = {
    {"Empty", ICAP_XFERMECH, {}, false},
    {"OnlyHalfTheItemType", ICAP_XFERMECH, Cut(OneU16(TWSX_FILE), 1), false},
    {"NoItem", ICAP_XFERMECH, Cut(OneU16(TWSX_FILE), 2), false},
    {"HalfAWord", ICAP_XFERMECH, Cut(OneU16(TWSX_FILE), 3), false},
    {"ExactWord", ICAP_XFERMECH, Cut(OneU16(TWSX_FILE), 4), true},
    {"ShortFix32", ICAP_HIGHLIGHT, Cut(OneFix(200, 0), 5), false},
    {"ExactFix32", ICAP_HIGHLIGHT, Cut(OneFix(200, 0), 6), true},
    {"ShortFrame", ICAP_FRAMES, Cut(OneValueBytes(TWTY_FRAME, kFrame11), 17), false},
    {"ExactFrame", ICAP_FRAMES, Cut(OneValueBytes(TWTY_FRAME, kFrame11), 18), true},
    {"ShortString", ICAP_HALFTONES, Cut(OneStr(Str32("ORDERED")), 35), false},
    {"ExactString", ICAP_HALFTONES, Cut(OneStr(Str32("ORDERED")), 36), true},
    {"LargerThanNeeded", ICAP_XFERMECH, Concat({OneU16(TWSX_FILE), Bytes(64, 0xEE)}), true},
};

class SentBlock : public CapsFixture, public ::testing::WithParamInterface<BlockCase> {};

// Each accepted block carries an allowed value of the right type, so size is what separates it
// from its shortened neighbour.
TEST_P(SentBlock, IsReadOnlyWhenItHoldsTheWholeItem) {
    const BlockCase& c = GetParam();
    TW_UINT16 condition = 0;
    const TW_UINT16 rc = Set(c.cap, c.block, &condition);
    EXPECT_EQ(rc, c.accepted ? TWRC_SUCCESS : TWRC_FAILURE);
    EXPECT_EQ(condition, c.accepted ? TWCC_SUCCESS : TWCC_BADVALUE);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SentBlock, ::testing::ValuesIn(kBlockCases),
                         [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

TEST_F(Negotiation, NullOrForeignHandleIsBadValue) {
    // A well-formed one-value record that is not a global-memory block.
    alignas(8) uint8_t foreign[16] = {TWTY_UINT16, 0, TWSX_MEMORY, 0, 0, 0};
    // Both records claim to hold a one-value, which leaves the handle as the reason for the
    // refusal.
    for (TW_HANDLE handle : {static_cast<TW_HANDLE>(nullptr), static_cast<TW_HANDLE>(foreign)}) {
        TW_CAPABILITY capability = {ICAP_XFERMECH, TWON_ONEVALUE, handle};
        EXPECT_EQ(Capability(MSG_SET, capability), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_BADVALUE);
    }
    // The foreign record names TWSX_MEMORY, so finding native transfer still current shows that
    // its contents were not taken.
    EXPECT_EQ(Slice(Ask(ICAP_XFERMECH, MSG_GETCURRENT).block, 2, 2), Le16({TWSX_NATIVE}));
}

struct ProtocolCase {
    TW_UINT16 major;
    TW_UINT16 minor;
    TW_UINT16 badOperation;  // what a refused operation reports
};

class OldProtocol : public CapsFixture, public ::testing::WithParamInterface<ProtocolCase> {};

// Condition codes above TWCC_BADDEST are replaced for applications of an older protocol, while
// lower codes and success pass through unchanged.
TEST_P(OldProtocol, CodesAboveBadDestBecomeBadCap) {
    ReopenAs(GetParam().major, GetParam().minor);
    // The container is null, yet the expected code is that of a refused operation and not
    // TWCC_BADVALUE: whether the capability can be set at all is decided before its container is
    // looked at.
    TW_CAPABILITY capability = {ICAP_PHYSICALWIDTH, 0, nullptr};
    EXPECT_EQ(Capability(MSG_SET, capability), TWRC_FAILURE);
    EXPECT_EQ(Condition(), GetParam().badOperation);
    // Codes up to TWCC_BADDEST are kept.
    TW_UINT16 condition = 0;
    EXPECT_EQ(Set(ICAP_XFERMECH, OneU16(7), &condition), TWRC_FAILURE);
    EXPECT_EQ(condition, TWCC_BADVALUE);
    EXPECT_EQ(Ask(ICAP_XFERMECH, MSG_GET).condition, TWCC_SUCCESS);
}

// The change lies between 1.5 and 1.6. Version 2.0 shows that the major number has to be compared
// first, since its minor number 0 is below 6 and would otherwise count as old.
INSTANTIATE_TEST_SUITE_P(Versions, OldProtocol,
                         ::testing::Values(ProtocolCase{1, 5, TWCC_BADCAP}, ProtocolCase{1, 0, TWCC_BADCAP},
                                           ProtocolCase{0, 0, TWCC_BADCAP},
                                           ProtocolCase{1, 6, TWCC_CAPBADOPERATION},
                                           ProtocolCase{1, 8, TWCC_CAPBADOPERATION},
                                           ProtocolCase{2, 0, TWCC_CAPBADOPERATION},
                                           ProtocolCase{2, 4, TWCC_CAPBADOPERATION}));

struct MessageCase {
    TW_UINT16 major;
    TW_UINT16 minor;
    TW_UINT16 condition;
};

class OtherMessage : public CapsFixture, public ::testing::WithParamInterface<MessageCase> {};

// The block holds a value that MSG_SET would accept, so a message wrongly treated as a set would
// succeed and change the transfer mechanism. The same record, handle and type must come back,
// which shows that no answer was built in their place.
TEST_P(OtherMessage, IsRefusedAndBuildsNothing) {
    ReopenAs(GetParam().major, GetParam().minor);
    for (TW_UINT16 msg : {MSG_NULL, MSG_GETFIRST, MSG_GETNEXT, TW_UINT16{0x0009}, MSG_XFERREADY, TW_UINT16{0xFFFF}}) {
        // A new block for each message, because the caller frees it at the end of the round.
        HGLOBAL block = MakeBlock(OneU16(TWSX_MEMORY));
        TW_CAPABILITY capability = {ICAP_XFERMECH, TWON_ONEVALUE, block};
        EXPECT_EQ(Capability(msg, capability), TWRC_FAILURE) << msg;
        EXPECT_EQ(Condition(), GetParam().condition) << msg;
        EXPECT_EQ(V(capability.hContainer), block);
        EXPECT_EQ(V(capability.ConType), TWON_ONEVALUE);
        GlobalFree(block);
    }
    EXPECT_EQ(Slice(Ask(ICAP_XFERMECH, MSG_GETCURRENT).block, 2, 2), Le16({TWSX_NATIVE}));
}

// An unknown message is reported as TWCC_CAPUNSUPPORTED, unlike the setting of a read-only
// capability, which gives TWCC_CAPBADOPERATION. For version 1.5 both turn into TWCC_BADCAP.
INSTANTIATE_TEST_SUITE_P(Versions, OtherMessage,
                         ::testing::Values(MessageCase{2, 4, TWCC_CAPUNSUPPORTED}, MessageCase{1, 5, TWCC_BADCAP}));

}  // namespace
