// What an application reads for each of the 35 capabilities before it sets
// anything: MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT and MSG_QUERYSUPPORT.
#include <ostream>

#include "caps_fixture.h"

#if !defined(_WIN32)
#include "stand_in_control.h"
#endif

namespace {

// Bits of the MSG_QUERYSUPPORT answer: 0x000D is get (1), get default (4) and get current (8);
// 0x001F adds set (2) and reset (0x10).
constexpr TW_UINT32 kReadOnly = 0x000D;
constexpr TW_UINT32 kSettable = 0x001F;

// One capability as the application sees it. Items are in container form:
// `list` holds the items of an enumeration or array, `value` the 4-byte
// (or wider) Item field of the one-value reply to MSG_GETCURRENT and
// MSG_GETDEFAULT, `range` the five fields of a range.
struct ExpectedCapability {
    // The getKind field decides which of the others count. An array uses only `list`, even for
    // MSG_GETCURRENT and MSG_GETDEFAULT; an enumeration or range also needs `value`, because those
    // two messages answer with a single value.
    const char* name;
    TW_UINT16 cap;
    TW_UINT16 itemType;
    TW_UINT16 getKind;
    TW_UINT32 mask;
    Bytes list;
    TW_UINT32 index;  // CurrentIndex and DefaultIndex of the enumeration
    Bytes value;
    // In the order of the container: minimum, maximum, step, default, current.
    TW_UINT32 range[5];
};

// gtest prints a parameter through this operator, so failures show the capability's name instead
// of a dump of the struct.
std::ostream& operator<<(std::ostream& out, const ExpectedCapability& e) { return out << e.name; }

// Bytes per item in an array or enumeration, used to turn a list's byte length into an item count.
// TWTY_UINT32 would fall into the 2-byte default, so ExpectOneValue handles it separately.
size_t WireItemSize(TW_UINT16 itemType) {
    switch (itemType) {
        case TWTY_FIX32: return 4;
        case TWTY_FRAME: return 16;
        case TWTY_STR32: return 34;
        default: return 2;  // TWTY_UINT16, TWTY_INT16, TWTY_BOOL
    }
}

// Compared byte for byte, so the order of the identifiers matters as well as their presence. The
// 35 identifiers take 70 bytes.
const Bytes kSupportedCapsList = Le16({0x1005, 0x111F, 0x0103, 0x1120, 0x0100, 0x1111, 0x1112, 0x1130, 0x1131,
                                       0x0102, 0x100F, 0x1007, 0x1003, 0x1100, 0x1101, 0x1103, 0x110A, 0x1110,
                                       0x1113, 0x112B, 0x0101, 0x112C, 0x111C, 0x1109, 0x1123, 0x1114, 0x111A,
                                       0x1116, 0x1117, 0x0001, 0x110C, 0x112D, 0x100B, 0x100E, 0x1122});

Bytes Word16(uint16_t v) { return Le16({v, 0}); }  // a 16-bit item zero-extended in the Item field

// The `value` argument is the current item itself, not its position; the index is fixed at 0, so
// the current item must come first in `list`. Other item types have to be written out in full, as
// Halftones is.
ExpectedCapability Enum(const char* name, TW_UINT16 cap, TW_UINT32 mask, Bytes list, uint16_t value) {
    return {name, cap, TWTY_UINT16, TWON_ENUMERATION, mask, list, 0, Word16(value), {}};
}
ExpectedCapability One(const char* name, TW_UINT16 cap, TW_UINT16 type, TW_UINT32 mask, Bytes value) {
    return {name, cap, type, TWON_ONEVALUE, mask, {}, 0, value, {}};
}
// The one value serves as default, as current and as the Item of the single-value replies, since
// nothing has been set yet.
ExpectedCapability Range(const char* name, TW_UINT16 cap, uint32_t min, uint32_t max, uint32_t step,
                         uint32_t value) {
    return {name, cap, TWTY_FIX32, TWON_RANGE, kSettable, {}, 0, Le32(value), {min, max, step, value, value}};
}

const Bytes kTrue = Word16(1);
const Bytes kFalse = Word16(0);

// FIX32 numbers are a whole part and a fraction in 1/65536, so Fix(8, 0x8000) is 8.5. XferCount is
// -1 as a 16-bit item with the upper half of the field zero, not sign-extended. PixelType lists
// the value 2 twice, and the reply must hold both.
const ExpectedCapability kCapabilities[] = {
    {"SupportedCaps", 0x1005, TWTY_UINT16, TWON_ARRAY, kReadOnly, kSupportedCapsList, 0, {}, {}},
    Enum("PixelFlavor", 0x111F, kSettable, Le16({0, 1}), 0),
    Enum("XferMech", 0x0103, kSettable, Le16({0, 1, 2}), 0),
    Enum("PlanarChunky", 0x1120, kReadOnly, Le16({0}), 0),
    Enum("Compression", 0x0100, kSettable, Le16({0}), 0),
    One("MinimumWidth", 0x1131, TWTY_FIX32, kReadOnly, Fix(1, 0)),
    One("MinimumHeight", 0x1130, TWTY_FIX32, kReadOnly, Fix(1, 0)),
    One("PhysicalWidth", 0x1111, TWTY_FIX32, kReadOnly, Fix(8, 0x8000)),
    One("PhysicalHeight", 0x1112, TWTY_FIX32, kReadOnly, Fix(11, 0)),
    Enum("Units", 0x0102, kSettable, Le16({0, 1, 5}), 0),
    One("DeviceOnline", 0x100F, TWTY_BOOL, kReadOnly, kTrue),
    One("AutoFeed", 0x1007, TWTY_BOOL, kReadOnly, kFalse),
    One("FeederLoaded", 0x1003, TWTY_BOOL, kReadOnly, kFalse),
    One("AutoBright", 0x1100, TWTY_BOOL, kSettable, kFalse),
    Range("Brightness", 0x1101, FixWord(-1000, 1), FixWord(1000, 0), FixWord(1000, 0), FixWord(0, 0)),
    Range("Contrast", 0x1103, FixWord(-1000, 1), FixWord(1000, 0), FixWord(1000, 0), FixWord(0, 0)),
    Range("Highlight", 0x110A, FixWord(0, 0), FixWord(255, 0), FixWord(1, 0), FixWord(128, 0)),
    Enum("Orientation", 0x1110, kSettable, Le16({0}), 0),
    Range("Shadow", 0x1113, FixWord(0, 0), FixWord(255, 0), FixWord(1, 0), FixWord(128, 0)),
    Enum("BitDepth", 0x112B, kSettable, Le16({24}), 24),
    Enum("PixelType", 0x0101, kSettable, Le16({2, 2}), 2),
    Enum("BitDepthReduction", 0x112C, kSettable, Le16({0, 1, 3}), 0),
    Enum("BitOrder", 0x111C, kReadOnly, Le16({1, 0}), 1),
    Range("Threshold", 0x1123, FixWord(0, 0), FixWord(255, 0), FixWord(1, 0), FixWord(128, 0)),
    {"Halftones", 0x1109, TWTY_STR32, TWON_ENUMERATION, kSettable,
     Concat({Str32("FLOYD/STEINBURG"), Str32("ORDERED")}), 0, Str32("FLOYD/STEINBURG"), {}},
    One("Frames", 0x1114, TWTY_FRAME, kSettable, Frame(Fix(0, 0), Fix(0, 0), Fix(11, 0), Fix(11, 0))),
    One("MaxFrames", 0x111A, TWTY_UINT16, kReadOnly, Word16(1)),
    One("XNativeResolution", 0x1116, TWTY_FIX32, kReadOnly, Fix(100, 0)),
    One("YNativeResolution", 0x1117, TWTY_FIX32, kReadOnly, Fix(100, 0)),
    One("XferCount", 0x0001, TWTY_INT16, kSettable, Le16({0xFFFF, 0})),
    Enum("ImageFileFormat", 0x110C, kSettable, Le16({2}), 2),
    One("UndefinedImageSize", 0x112D, TWTY_BOOL, kSettable, kFalse),
    One("Indicators", 0x100B, TWTY_BOOL, kSettable, kTrue),
    One("UiControllable", 0x100E, TWTY_BOOL, kReadOnly, kTrue),
    Enum("SupportedSizes", 0x1122, kSettable, Le16({3}), 3),
};

class CapabilityReplies : public CapsFixture, public ::testing::WithParamInterface<ExpectedCapability> {
protected:
    // A failed ASSERT leaves only this helper, and its callers carry on. That is why each of them
    // asserts the block size itself before reading at fixed offsets.
    void ExpectSucceeded(const Reply& reply, TW_UINT16 kind) {
        EXPECT_EQ(reply.rc, TWRC_SUCCESS);
        EXPECT_EQ(reply.condition, TWCC_SUCCESS);
        EXPECT_EQ(reply.conType, kind);
        ASSERT_TRUE(reply.handedBlock);
    }

    void ExpectArray(const Reply& reply, const ExpectedCapability& e) {
        ExpectSucceeded(reply, TWON_ARRAY);
        const size_t count = e.list.size() / WireItemSize(e.itemType);
        // Two bytes of item type and four of item count precede the items, and one extra byte
        // follows them. For SupportedCaps that makes 6 + 70 + 1 = 77.
        ASSERT_EQ(reply.block.size(), 6 + e.list.size() + 1);
        EXPECT_EQ(U16At(reply.block, 0), e.itemType);
        EXPECT_EQ(U32At(reply.block, 2), count);
        EXPECT_EQ(Slice(reply.block, 6, e.list.size()), e.list);
    }

    void ExpectOneValue(const Reply& reply, TW_UINT16 itemType, const Bytes& item) {
        ExpectSucceeded(reply, TWON_ONEVALUE);
        const size_t itemSize = itemType == TWTY_UINT32 ? 4 : WireItemSize(itemType);
        // The block is the 6-byte container plus the item size: 8 bytes for a 16-bit item, 10 for
        // a FIX32, 22 for a frame.
        ASSERT_EQ(reply.block.size(), itemSize + 6);
        EXPECT_EQ(U16At(reply.block, 0), itemType);
        // The length compared is that of the expected bytes, so for a 16-bit item all four bytes
        // of the field are checked, including the zero upper half.
        EXPECT_EQ(Slice(reply.block, 2, item.size()), item);
    }
};

TEST_P(CapabilityReplies, Get) {
    const ExpectedCapability& e = GetParam();
    const Reply reply = Ask(e.cap, MSG_GET);
    switch (e.getKind) {
        case TWON_ARRAY: ExpectArray(reply, e); break;
        case TWON_ONEVALUE: ExpectOneValue(reply, e.itemType, e.value); break;
        case TWON_ENUMERATION: {
            ExpectSucceeded(reply, TWON_ENUMERATION);
            // The header is 14 bytes: item type (2), item count, current index and default index
            // (4 each). PixelFlavor, with two 16-bit items, gives 14 + 4 + 1 = 19.
            ASSERT_EQ(reply.block.size(), 14 + e.list.size() + 1);
            EXPECT_EQ(U16At(reply.block, 0), e.itemType);
            EXPECT_EQ(U32At(reply.block, 2), e.list.size() / WireItemSize(e.itemType));
            EXPECT_EQ(U32At(reply.block, 6), e.index);
            EXPECT_EQ(U32At(reply.block, 10), e.index);
            EXPECT_EQ(Slice(reply.block, 14, e.list.size()), e.list);
            break;
        }
        case TWON_RANGE: {
            ExpectSucceeded(reply, TWON_RANGE);
            // Two bytes of item type and five 4-byte fields, with no extra byte at the end. The
            // fields start at offsets 2, 6, 10, 14 and 18.
            ASSERT_EQ(reply.block.size(), 22u);
            EXPECT_EQ(U16At(reply.block, 0), TWTY_FIX32);
            for (int field = 0; field < 5; ++field)
                EXPECT_EQ(U32At(reply.block, 2 + 4 * field), e.range[field]) << "field " << field;
            break;
        }
        default: FAIL() << "no such container kind";
    }
}

TEST_P(CapabilityReplies, GetCurrentAndGetDefault) {
    const ExpectedCapability& e = GetParam();
    for (TW_UINT16 msg : {MSG_GETCURRENT, MSG_GETDEFAULT}) {
        SCOPED_TRACE(msg == MSG_GETCURRENT ? "MSG_GETCURRENT" : "MSG_GETDEFAULT");
        const Reply reply = Ask(e.cap, msg);
        // Only the array is sent whole again. Enumerations and ranges shrink to a one-value
        // container, and both messages expect the same value because the current one is still the
        // default.
        if (e.getKind == TWON_ARRAY)
            ExpectArray(reply, e);
        else
            ExpectOneValue(reply, e.itemType, e.value);
    }
}

TEST_P(CapabilityReplies, QuerySupportSendsTheMask) {
    const ExpectedCapability& e = GetParam();
    // The mask is sent as TWTY_UINT32 whatever the capability's own item type, in a block of 10
    // bytes.
    ExpectOneValue(Ask(e.cap, MSG_QUERYSUPPORT), TWTY_UINT32, Le32(e.mask));
}

TEST_P(CapabilityReplies, OperationsOutsideTheMaskAreRefused) {
    const ExpectedCapability& e = GetParam();
    for (TW_UINT16 msg : {MSG_SET, MSG_RESET}) {
        // Operations that the mask allows are skipped, so for a kSettable entry the loop checks
        // nothing; the kReadOnly entries are the ones exercised.
        if (e.mask & (msg == MSG_SET ? TWQC_SET : TWQC_RESET)) continue;
        TW_CAPABILITY capability = {e.cap, 0, nullptr};
        EXPECT_EQ(Capability(msg, capability), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_CAPBADOPERATION);
        // A refused operation must not leave a container behind for the application to free.
        EXPECT_EQ(V(capability.hContainer), nullptr);
    }
}

#if !defined(_WIN32)
TEST_P(CapabilityReplies, NoMemoryForTheReplyIsLowMemory) {
    const ExpectedCapability& e = GetParam();
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_QUERYSUPPORT, MSG_RESET}) {
        // A read-only capability refuses MSG_RESET with TWCC_CAPBADOPERATION, so it would not
        // report low memory.
        if (msg == MSG_RESET && e.mask == kReadOnly) continue;
        SCOPED_TRACE(msg);
        // Set up inside the loop, so that each message meets its own failed allocation.
        host::FailGlobalAllocs(1);
        const Reply reply = Ask(e.cap, msg);
        EXPECT_EQ(reply.rc, TWRC_FAILURE);
        EXPECT_EQ(reply.condition, TWCC_LOWMEMORY);
        EXPECT_FALSE(reply.handedBlock);
        // No global block may stay allocated after the failure.
        EXPECT_EQ(host::LiveGlobalBlocks(), 0u);
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(AllCapabilities, CapabilityReplies, ::testing::ValuesIn(kCapabilities),
                         [](const ::testing::TestParamInfo<ExpectedCapability>& info) {
                             // gtest accepts only letters, digits and underscores here and wants
                             // each name once, which binds the `name` field of the table.
                             return std::string(info.param.name);
                         });

using CapabilityLookup = CapsFixture;

TEST_F(CapabilityLookup, BitDepthIsFoundUnderBothIdentifiers) {
    for (TW_UINT16 id : {ICAP_BITDEPTH, TW_UINT16{0x9002}}) {
        TW_CAPABILITY capability = {id, 0, nullptr};
        ASSERT_EQ(Capability(MSG_GET, capability), TWRC_SUCCESS);
        // The reply keeps the identifier the application asked with; it is not rewritten to the
        // other one.
        EXPECT_EQ(V(capability.Cap), id);
        const Bytes block = TakeReply(capability);
        // Item type, one item, current and default index 0, the depth 24 and the extra byte: 2 + 4
        // + 4 + 4 + 2 + 1 = 17 bytes, the same under either identifier.
        EXPECT_EQ(block, Concat({Le16({TWTY_UINT16}), Le32(1), Le32(0), Le32(0), Le16({24}), Bytes{0}}));
    }
}

struct Unsupported {
    const char* name;
    TW_UINT16 cap;
};

class UnsupportedCapability : public CapsFixture, public ::testing::WithParamInterface<Unsupported> {};

// Not even applications of protocol 1.5 get TWCC_BADCAP for a capability the source lacks.
TEST_P(UnsupportedCapability, IsCapUnsupportedForEveryProtocol) {
    for (TW_UINT16 minor : {4, 5, 6}) {
        ReopenAs(1, minor);
        for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET, MSG_RESET, MSG_QUERYSUPPORT}) {
            // The container is null for MSG_SET too, yet the expected condition is still
            // TWCC_CAPUNSUPPORTED: the unknown capability has to be reported ahead of any
            // complaint about the container.
            TW_CAPABILITY capability = {GetParam().cap, 0, nullptr};
            EXPECT_EQ(Capability(msg, capability), TWRC_FAILURE);
            EXPECT_EQ(Condition(), TWCC_CAPUNSUPPORTED) << "protocol 1." << minor << " message " << msg;
            EXPECT_EQ(V(capability.hContainer), nullptr);
        }
    }
}

// Besides two standard identifiers, the cases take both ends of the 16-bit range and 0x9001, the
// direct neighbour of the supported 0x9002.
INSTANTIATE_TEST_SUITE_P(Capabilities, UnsupportedCapability,
                         ::testing::Values(Unsupported{"XResolution", ICAP_XRESOLUTION},
                                           Unsupported{"YResolution", ICAP_YRESOLUTION},
                                           Unsupported{"Zero", 0}, Unsupported{"Private", 0x9001},
                                           Unsupported{"Last", 0xFFFF}),
                         [](const ::testing::TestParamInfo<Unsupported>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
