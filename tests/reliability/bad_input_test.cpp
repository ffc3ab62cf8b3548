// Malformed input from applications and camera libraries, through the entry
// point: the source answers with a code and carries on, whatever it is given.
#include <climits>
#include <cstring>
#include <vector>

#include "source_fixture.h"
#include "twain/dispatch.h"

namespace {

// The values at the end are given as plain numbers, so the list also carries messages that have no
// name here. With the 14 pairs in kRouted its 23 entries make 322 combinations for a state, before
// the skips in the test.
constexpr TW_UINT16 kEveryMessage[] = {
    MSG_NULL,       MSG_GET,       MSG_GETCURRENT, MSG_GETDEFAULT, MSG_GETFIRST,     MSG_GETNEXT,
    MSG_SET,        MSG_RESET,     MSG_QUERYSUPPORT, MSG_XFERREADY, MSG_CLOSEDSREQ,  MSG_OPENDSM,
    MSG_CLOSEDSM,   MSG_OPENDS,    MSG_CLOSEDS,    MSG_USERSELECT, MSG_DISABLEDS,    MSG_ENABLEDS,
    MSG_ENABLEDSUIONLY, MSG_ENDXFER, 0x0009,       0x8000,         0xFFFF,
};

// A triplet without its message, so that each pair can be crossed with the whole message list.
struct Routed {
    TW_UINT32 dg;
    TW_UINT16 dat;
};

constexpr Routed kRouted[] = {
    {DG_CONTROL, DAT_CAPABILITY},    {DG_CONTROL, DAT_IDENTITY},     {DG_CONTROL, DAT_PENDINGXFERS},
    {DG_CONTROL, DAT_SETUPMEMXFER},  {DG_CONTROL, DAT_SETUPFILEXFER}, {DG_CONTROL, DAT_STATUS},
    {DG_CONTROL, DAT_USERINTERFACE}, {DG_CONTROL, DAT_XFERGROUP},    {DG_IMAGE, DAT_IMAGEINFO},
    {DG_IMAGE, DAT_IMAGELAYOUT},     {DG_IMAGE, DAT_IMAGEMEMXFER},   {DG_IMAGE, DAT_IMAGENATIVEXFER},
    {DG_IMAGE, DAT_IMAGEFILEXFER},   {DG_IMAGE, DAT_PALETTE8},
};

// The state counts as part of the answer: two calls that return the same code but leave the source
// in different states are unequal.
struct Outcome {
    TW_UINT16 rc;
    TW_UINT16 condition;
    TW_UINT32 state;
    bool operator==(const Outcome& other) const {
        return rc == other.rc && condition == other.condition && state == other.state;
    }
};

// The identity listing messages wait a second and touch nothing
// (Identity.ListingMessagesSucceedWithoutWritingAfterASecond).
bool SleepsASecond(const Routed& routed, TW_UINT16 msg) {
    // The range relies on the TWAIN numbering, where MSG_GETCURRENT, MSG_GETDEFAULT, MSG_GETFIRST
    // and MSG_GETNEXT are consecutive; MSG_GET lies just below and is still tested. Two runs of
    // four messages in five states would otherwise add about 40 seconds.
    return routed.dg == DG_CONTROL && routed.dat == DAT_IDENTITY && msg >= MSG_GETCURRENT && msg <= MSG_GETNEXT;
}

// Messages whose data the source never touches may come without any: the
// answer is the one the same message gets with a record, in every state.
class NullData : public SourceFixture, public ::testing::WithParamInterface<TW_UINT32> {
protected:
    // Rebuilds the fixture by hand, so that no call sees what an earlier one left behind. Tearing
    // down first and setting up second keeps the pairs balanced with the SetUp and TearDown that
    // the framework itself runs around the test body.
    Outcome Run(const Routed& routed, TW_UINT16 msg, void* data) {
        TearDown();
        SetUp();
        // States below kStateOpen are tested as SetUp leaves them, without Enter.
        if (GetParam() >= kStateOpen) Enter(GetParam());
        camera->devices = {MakeDevice("Camera", "VX")};
        const TW_UINT16 rc = Call(routed.dg, routed.dat, msg, data);
        // Saved before Condition() runs, so that the outcome holds the state the message itself
        // left.
        const TW_UINT32 state = context().state;
        return Outcome{rc, Condition(), state};
    }
};

TEST_P(NullData, ForMessagesThatNeedNoneAnswersAsWithARecord) {
    for (const Routed& routed : kRouted) {
        for (TW_UINT16 msg : kEveryMessage) {
            const Triplet triplet{nullptr, routed.dg, routed.dat, msg, nullptr};
            if (TripletNeedsData(triplet) || SleepsASecond(routed, msg)) continue;
            // Declared inside the loop, so each message starts from zeroes and nothing written by
            // the one before reaches it.
            alignas(8) uint8_t record[2048] = {};
            const Outcome withRecord = Run(routed, msg, record);
            const Outcome withoutData = Run(routed, msg, nullptr);
            EXPECT_TRUE(withRecord == withoutData)
                << "DG " << routed.dg << " DAT 0x" << std::hex << routed.dat << " MSG 0x" << msg << std::dec
                << " in state " << GetParam() << ": with a record rc " << withRecord.rc << " cc "
                << withRecord.condition << ", without rc " << withoutData.rc << " cc " << withoutData.condition;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(States, NullData,
                         ::testing::Values(kStateLoaded, kStateOpen, kStateEnabled, kStateXferReady,
                                           kStateTransferring));

// What a camera library may report about its cameras, however odd.
struct LibraryCase {
    const char* name;
    // The claim and the number of records really supplied are separate, so that a case can make
    // them disagree.
    int claimedCount;
    int filled;
    // One camera is taken without asking; with several the (fake) user chooses none.
    bool enables;
};

class OddEnumeration : public SourceFixture, public ::testing::WithParamInterface<LibraryCase> {};

TEST_P(OddEnumeration, EnablingFailsOrOffersOnlyFilledRecordsAndIdentityStaysTerminated) {
    Open();
    for (int i = 0; i < GetParam().filled; ++i) {
        CameraDevInfo device;
        memset(&device, 'n', sizeof device);  // no terminator in any text
        camera->devices.push_back(device);
    }
    // Set apart from the records pushed above: MoreThanFilled claims 3 cameras with 1 record,
    // Minimum claims INT_MIN although a record is there.
    camera->claimsCount = true;
    camera->claimedCount = GetParam().claimedCount;
    SetFakeChoice(-1, {});

    TW_IDENTITY identity = {};
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
    // strnlen returns the full field size when it finds no terminator, so a smaller result proves
    // there is one without reading past the field.
    EXPECT_LT(strnlen(identity.ProductName, sizeof identity.ProductName), sizeof identity.ProductName);

    TW_USERINTERFACE ui = {1, 0, nullptr};
    if (GetParam().enables) {
        EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
        EXPECT_EQ(context().state, kStateEnabled);
    } else {
        // A refused enable must leave nothing half done: the state stays open and no preview
        // window remains.
        EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_FAILURE);
        EXPECT_EQ(context().state, kStateOpen);
        EXPECT_EQ(context().previewWin, nullptr);
    }
    // With 1000 cameras claimed and 64 filled, at most 64 may be offered. A case that never
    // reaches the chooser records no calls and passes here.
    for (const FakeChoiceCall& call : FakeChoiceCalls()) EXPECT_LE(call.count, 64);
}

INSTANTIATE_TEST_SUITE_P(Libraries, OddEnumeration,
                         ::testing::Values(LibraryCase{"Negative", -5, 0, false},
                                           LibraryCase{"Minimum", INT_MIN, 1, false},
                                           LibraryCase{"OneUnterminated", 1, 1, true},
                                           LibraryCase{"MoreThanTheBuffer", 1000, 64, false},
                                           LibraryCase{"MoreThanFilled", 3, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Image sides at the edges of every size computation.
struct SideCase {
    const char* name;
    int32_t width;
    int32_t height;
    // Sides that are positive but too large for 32 bits are an operation
    // error; sides that describe no image are not.
    bool overflows;
};

class OddResolution : public SourceFixture, public ::testing::WithParamInterface<SideCase> {};

// The order matters: the refused native transfer must leave the state at kStateXferReady for the
// steps after it, while the memory transfer comes last because it moves on to kStateTransferring
// even though it fails.
TEST_P(OddResolution, TransfersRefuseWhatTheyCannotDeliver) {
    Enter(kStateXferReady);
    camera->resolution.pairs[0] = {GetParam().width, GetParam().height};
    SetPatternFrame(fakeWindow(), 8, 8);

    TW_HANDLE bitmap = nullptr;
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_EQ(context().state, kStateXferReady);

    // The buffer size announced is never a wrapped one.
    TW_SETUPMEMXFER setup = {1, 2, 3};
    // The 3 placed in Preferred is a marker: after an overflow it must still be there, which shows
    // the failed call wrote no size.
    const TW_UINT16 setupRc = Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
    if (GetParam().overflows) {
        EXPECT_EQ(setupRc, TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
        EXPECT_EQ(V(setup.Preferred), 3u);
    } else {
        EXPECT_EQ(setupRc, TWRC_SUCCESS);
        EXPECT_EQ(V(setup.Preferred), 0xFFFFu);
    }

    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 64);
    TW_IMAGEMEMXFER xfer = {};
    // The application owns this 64-byte block, so a failing transfer must leave its description
    // alone.
    xfer.Memory = {TWMF_APPOWNS | TWMF_POINTER, 64, GlobalLock(block)};
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
    EXPECT_EQ(context().state, kStateTransferring);
    EXPECT_EQ(V(xfer.Memory.Length), 64u) << "the application's block was replaced";
    // The block is movable and was locked for its pointer, so it is unlocked before being freed.
    GlobalUnlock(block);
    GlobalFree(block);
}

// At three bytes a pixel, 0x55555556 pixels take 0x100000002 bytes, which 32 bits would cut to 2.
// The area 46341 x 46341 is 2147488281, just above INT32_MAX. 65536 x 21846 pixels take 4295098368
// bytes, which would wrap to a plausible 131072.
INSTANTIATE_TEST_SUITE_P(Sides, OddResolution,
                         ::testing::Values(SideCase{"Negative", -1, 8, false},
                                           SideCase{"Minimum", INT32_MIN, INT32_MIN, false},
                                           SideCase{"ZeroHeight", 8, 0, false},
                                           SideCase{"RowsOverflow32Bits", 0x55555556, 1, true},
                                           SideCase{"AreaOverflows32Bits", 46341, 46341, true},
                                           SideCase{"WrapsToASmallSize", 65536, 21846, true},
                                           SideCase{"Widest", INT32_MAX, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
