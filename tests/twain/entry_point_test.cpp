// The entry point: caller filter, event answers, condition code and routing.
#include <cstring>

#include "source_fixture.h"

namespace {

using EntryPoint = SourceFixture;

// Reading the condition also resets it, so the second read must find success.
TEST_F(EntryPoint, StatusReportsThePrecedingFailureOnceThenSuccess) {
    TW_UINT32 group = 0;
    EXPECT_EQ(Call(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_FAILURE);  // state 3
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    EXPECT_EQ(Condition(), TWCC_SUCCESS);
}

// The sequence error is left unread on purpose: only the successful open in between can have
// cleared it.
TEST_F(EntryPoint, SucceedingTripletClearsAnEarlierCondition) {
    TW_UINT32 group = 0;
    EXPECT_EQ(Call(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_FAILURE);
    Open();
    EXPECT_EQ(Condition(), TWCC_SUCCESS);
}

// Once an application has opened the source, a call from another identity, or from none, must fail
// without leaving a trace.
TEST_F(EntryPoint, ForeignCallerChangesNeitherStateNorCondition) {
    Open();
    TW_UINT32 group = 0;
    // Plants a condition other than success, so that a foreign call which cleared or replaced it
    // would be noticed.
    EXPECT_EQ(Call(DG_CONTROL, DAT_XFERGROUP, MSG_SET + 0x40, &group), TWRC_FAILURE);  // leaves BADPROTOCOL
    TW_IDENTITY other = app;
    // The identities differ in nothing but the Id, so that field alone must decide.
    other.Id = app.Id + 1;
    TW_IDENTITY source = {};
    EXPECT_EQ(DS_Entry(&other, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_FAILURE);
    EXPECT_EQ(DS_Entry(&other, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
    // Holds a recognisable message value, which shows that the refused call did not write an
    // answer into the event.
    TW_EVENT event = {nullptr, 0x1234};
    EXPECT_EQ(DS_Entry(&other, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_FAILURE);
    EXPECT_EQ(event.TWMessage, 0x1234);
    EXPECT_EQ(DS_Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_FAILURE);
    EXPECT_EQ(context().state, kStateOpen);
    EXPECT_EQ(context().appIdentity.Id, app.Id);
    // Read from the context directly, because a status call would itself reset the condition.
    EXPECT_EQ(context().status.ConditionCode, TWCC_BADPROTOCOL);
}

// The source has not been opened here, so even a null origin is let through; the test above
// expects the same null to be refused after the open.
TEST_F(EntryPoint, AnyCallerPassesWhileNoApplicationHasTheSource) {
    TW_IDENTITY source = {};
    EXPECT_EQ(DS_Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source), TWRC_SUCCESS);
    EXPECT_STREQ(source.ProductFamily, "Vexelor TWAIN Platform");
}

TEST_F(EntryPoint, ProcessEventIsNeverTheSourcesWithoutDialogWindow) {
    for (TW_UINT32 state = kStateLoaded; state <= kStateTransferring; ++state) {
        // Set directly instead of through Enter, which would attach a preview window from the
        // enabled state upwards.
        context().state = state;
        // Both groups, combined with a data type that has nothing to do with events, must get the
        // same answer: the message alone selects it.
        for (TW_UINT32 dg : {DG_CONTROL, DG_IMAGE}) {
            TW_EVENT event = {nullptr, 0x4321};
            // Planted again in each round, so an event call that set or cleared the condition
            // would show.
            context().status.ConditionCode = TWCC_SEQERROR;
            EXPECT_EQ(Call(dg, DAT_IMAGEINFO, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
            EXPECT_EQ(event.TWMessage, 0x4321);
            EXPECT_EQ(context().status.ConditionCode, TWCC_SEQERROR);
        }
    }
}

// One triplet of group, data type and message; the missing-data tests below use it too.
struct UnsupportedCase {
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
};

class Unsupported : public SourceFixture, public ::testing::WithParamInterface<UnsupportedCase> {};

TEST_P(Unsupported, FailsWithBadProtocolAndChangesNothingElse) {
    Open();
    // A real, zeroed block, so the refusal cannot come from a missing pointer and a stray write
    // becomes visible.
    unsigned char data[2048] = {};
    EXPECT_EQ(Call(GetParam().dg, GetParam().dat, GetParam().msg, data), TWRC_FAILURE);
    // Checked before Condition(), which makes another call into the source.
    EXPECT_EQ(context().state, kStateOpen);
    EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
    // ASSERT ends the test at the first changed byte instead of reporting up to 2048 of them.
    for (unsigned char byte : data) ASSERT_EQ(byte, 0);
}

// Covers unknown groups, two group bits at once (control 1 and image 2 make 3), data types under
// the wrong group, such as image info under control, and known data types with an unsuitable
// message.
INSTANTIATE_TEST_SUITE_P(Triplets, Unsupported,
                         ::testing::Values(UnsupportedCase{3, DAT_IDENTITY, MSG_GET},
                                           UnsupportedCase{DG_AUDIO, DAT_IDENTITY, MSG_GET},
                                           UnsupportedCase{DG_CONTROL | DG_IMAGE, DAT_STATUS, MSG_GET},
                                           UnsupportedCase{DG_CONTROL, DAT_PARENT, MSG_GET},
                                           UnsupportedCase{DG_CONTROL, DAT_EVENT, MSG_GET},
                                           UnsupportedCase{DG_CONTROL, DAT_NULL, MSG_XFERREADY},
                                           UnsupportedCase{DG_CONTROL, DAT_IMAGEINFO, MSG_GET},
                                           UnsupportedCase{DG_IMAGE, DAT_IDENTITY, MSG_GET},
                                           UnsupportedCase{DG_IMAGE, DAT_CIECOLOR, MSG_GET},
                                           UnsupportedCase{DG_IMAGE, DAT_GRAYRESPONSE, MSG_GET},
                                           UnsupportedCase{DG_IMAGE, DAT_RGBRESPONSE, MSG_GET},
                                           UnsupportedCase{DG_IMAGE, DAT_JPEGCOMPRESSION, MSG_GET},
                                           UnsupportedCase{DG_IMAGE, 0x0200, MSG_GET}));

// A triplet whose handler reads or writes the data block is refused when
// the block is missing, before it can change anything.
class MissingData : public SourceFixture, public ::testing::WithParamInterface<UnsupportedCase> {};

TEST_P(MissingData, FailsWithBadValueAndChangesNothing) {
    // A state with a window and a pending transfer, so that ending or resetting the transfer would
    // have something to change if it were carried out.
    Enter(kStateXferReady);
    EXPECT_EQ(Call(GetParam().dg, GetParam().dat, GetParam().msg, nullptr), TWRC_FAILURE);
    EXPECT_EQ(context().state, kStateXferReady);
    EXPECT_EQ(context().appIdentity.Id, app.Id);
    // Holds for the status triplet as well: its refused call leaves a condition that the next,
    // proper status call reports.
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
}

// Some of these, such as enabling the source, do not belong to the transfer-ready state. They must
// still report a bad value and not a sequence error, so the missing block has to be noticed before
// the state is checked.
INSTANTIATE_TEST_SUITE_P(
    Triplets, MissingData,
    ::testing::Values(UnsupportedCase{DG_CONTROL, DAT_CAPABILITY, MSG_GET},
                      UnsupportedCase{DG_CONTROL, DAT_CAPABILITY, MSG_SET},
                      UnsupportedCase{DG_CONTROL, DAT_IDENTITY, MSG_GET},
                      UnsupportedCase{DG_CONTROL, DAT_STATUS, MSG_GET},
                      UnsupportedCase{DG_CONTROL, DAT_PENDINGXFERS, MSG_GET},
                      UnsupportedCase{DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER},
                      UnsupportedCase{DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET},
                      UnsupportedCase{DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET},
                      UnsupportedCase{DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET},
                      UnsupportedCase{DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET},
                      UnsupportedCase{DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS},
                      UnsupportedCase{DG_CONTROL, DAT_XFERGROUP, MSG_GET},
                      UnsupportedCase{DG_IMAGE, DAT_IMAGEINFO, MSG_GET},
                      UnsupportedCase{DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET},
                      UnsupportedCase{DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET},
                      UnsupportedCase{DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET},
                      UnsupportedCase{DG_IMAGE, DAT_PALETTE8, MSG_GET},
                      UnsupportedCase{DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT}));

}  // namespace
