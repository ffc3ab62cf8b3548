// DAT_IDENTITY: opening, closing and the reported identity.
#include <cstring>
#include <string>

#include "product_version.h"
#include "source_fixture.h"

#if !defined(_WIN32)
#include "stand_in_control.h"
#endif

namespace {

using Identity = SourceFixture;


// The call goes straight to DS_Entry because Call would pass app as the origin, and MSG_GET has to
// work with a null origin before the source is opened. No device is added, so ProductName keeps
// the same text as ProductFamily.
TEST_F(Identity, ReportsTheSourcesOwnRecordWithoutCamera) {
    TW_IDENTITY id = {};
    ASSERT_EQ(DS_Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    EXPECT_EQ(V(id.Id), 0u);
    EXPECT_EQ(V(id.Version.MajorNum), 3);
    EXPECT_EQ(V(id.Version.MinorNum), 5);
    EXPECT_EQ(V(id.Version.Language), 86);
    EXPECT_EQ(V(id.Version.Country), TWCY_CHINA);
    EXPECT_STREQ(id.Version.Info, VX_VERSION_TEXT);
    EXPECT_EQ(V(id.ProtocolMajor), 1);
    EXPECT_EQ(V(id.ProtocolMinor), 8);
    EXPECT_EQ(V(id.SupportedGroups), DG_CONTROL | DG_IMAGE | DF_DS2);
    EXPECT_STREQ(id.Manufacturer, "Vexelor");
    EXPECT_STREQ(id.ProductFamily, "Vexelor TWAIN Platform");
    EXPECT_STREQ(id.ProductName, "Vexelor TWAIN Platform");
}

// The two names of a single attached camera, and the ProductName the source must report for them.
struct NameCase {
    const char* friendlyName;
    const char* productName;
    const char* reported;
};

// Runs on the plain fixture, so each case starts with a fresh source record and no name left by
// the case before.
class IdentityName : public SourceFixture, public ::testing::WithParamInterface<NameCase> {};

// The name must reach both the caller's record and the source's own identity. The second is what
// later calls fall back on when there is not exactly one camera.
TEST_P(IdentityName, OneCameraNamesTheSource) {
    camera->devices.push_back(MakeDevice(GetParam().friendlyName, GetParam().productName));
    TW_IDENTITY id = {};
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    EXPECT_STREQ(id.ProductName, GetParam().reported);
    EXPECT_STREQ(context().sourceIdentity.ProductName, GetParam().reported);
}

// The limit lies between 31 and 32 characters. A friendly name of 31 is reported as it is; one of
// 32 or more is not cut short but replaced by the product name, here VX-130C and VX-500M.
INSTANTIATE_TEST_SUITE_P(
    Names, IdentityName,
    ::testing::Values(NameCase{"Cam1", "VX-130C", "Cam1"},
                      NameCase{"A friendly name of 31 chars....", "VX-130C", "A friendly name of 31 chars...."},
                      NameCase{"A friendly name of 32 characters", "VX-130C", "VX-130C"},
                      NameCase{"A friendly name that is much longer than thirty-two", "VX-500M", "VX-500M"}));

// The 32-character friendly name forces the fallback to the product name. That field is filled to
// its last byte, so the source must stop at the field's size and end the copy itself; the result
// is exactly 32 letters.
TEST_F(Identity, ProductNameOfThirtyTwoCharactersIsKeptWhole) {
    CameraDevInfo device = MakeDevice("A friendly name of 32 characters", "");
    memset(device.productName, 'P', sizeof device.productName);  // not terminated
    camera->devices.push_back(device);
    TW_IDENTITY id = {};
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    EXPECT_EQ(std::string(id.ProductName), std::string(32, 'P'));
}

// The count of cameras goes 1, 2, 0. Only the first call may set the name, and the other two must
// still answer Cam1 from the source's identity.
TEST_F(Identity, NoneOrSeveralCamerasKeepTheNameFoundLastTime) {
    camera->devices.push_back(MakeDevice("Cam1", "VX-130C"));
    TW_IDENTITY id = {};
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    camera->devices.push_back(MakeDevice("Cam2", "VX-130C"));
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    EXPECT_STREQ(id.ProductName, "Cam1");
    camera->devices.clear();
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    EXPECT_STREQ(id.ProductName, "Cam1");
}

// The 0xAB fill makes a write visible: the 32-bit Id reads 0xABABABAB only if the failed call left
// it alone.
TEST_F(Identity, EnumerationErrorIsBummerAndWritesNothing) {
    camera->enumerateStatus = -1;
    TW_IDENTITY id;
    memset(&id, 0xAB, sizeof id);
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BUMMER);
    EXPECT_EQ(V(id.Id), 0xABABABABu);
}

// With the fake library taken away, the request must fail with the same condition code as an
// enumeration that reports an error.
TEST_F(Identity, MissingEnumerationEntryIsABummerNotACrash) {
    RemoveFakeCamera();
    TW_IDENTITY id = {};
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BUMMER);
}

TEST_F(Identity, OpenRecordsBothIdentitiesAndMovesToStateFour) {
    // Id and name are changed from the source's current record, so 42 and Chosen can only come
    // from the record passed to the open.
    TW_IDENTITY source = context().sourceIdentity;
    source.Id = 42;
    strcpy(source.ProductName, "Chosen");
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
    EXPECT_EQ(context().state, kStateOpen);
    EXPECT_EQ(memcmp(&context().appIdentity, &app, sizeof app), 0);
    EXPECT_EQ(V(context().sourceIdentity.Id), 42u);
    EXPECT_STREQ(context().sourceIdentity.ProductName, "Chosen");
}

// A refused open must leave both the recorded application and state 4 as the first open set them.
TEST_F(Identity, SecondOpenIsASequenceErrorAndKeepsTheApplication) {
    Open();
    TW_IDENTITY source = context().sourceIdentity;
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    EXPECT_EQ(V(context().appIdentity.Id), app.Id);
    EXPECT_EQ(context().state, kStateOpen);
}

// Call cannot be used here, as it supplies app as the origin. A missing origin is a bad value, not
// a sequence error, and the source stays in state 3.
TEST_F(Identity, OpenWithoutOriginIsRefused) {
    TW_IDENTITY source = context().sourceIdentity;
    EXPECT_EQ(DS_Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
    EXPECT_EQ(context().state, kStateLoaded);
}

TEST_F(Identity, CloseInStateThreeIsASequenceError) {
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
}

TEST_F(Identity, CloseFromAnOpenStateShutsThePreviewAndAcceptsANewApplication) {
    for (TW_UINT32 state = kStateOpen; state <= kStateTransferring; ++state) {
        // The reset comes after Enter so that the shutdown count covers the close alone. State 4
        // has no preview to shut and expects 0; states 5 to 7 expect 1. The Id changes at the end
        // of each round, so the next round comes from a different application.
        Enter(state);
        ResetFakePreview();
        ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
        EXPECT_EQ(context().state, kStateLoaded);
        EXPECT_EQ(V(context().appIdentity.Id), 0u);
        EXPECT_EQ(context().previewWin, nullptr);
        EXPECT_EQ(FakePreviewShutdowns(), state >= kStateEnabled ? 1 : 0);
        app.Id += 1;  // the next application
    }
}

TEST_F(Identity, ListingMessagesSucceedWithoutWritingAfterASecond) {
    for (TW_UINT16 msg : {MSG_GETCURRENT, MSG_GETDEFAULT, MSG_GETFIRST, MSG_GETNEXT}) {
        TW_IDENTITY id;
        // The fill shows that success here does not mean the record was filled in: Id must still
        // read 0xCDCDCDCD.
        memset(&id, 0xCD, sizeof id);
        EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, msg, &id), TWRC_SUCCESS);
        EXPECT_EQ(V(id.Id), 0xCDCDCDCDu);
    }
#if !defined(_WIN32)
    EXPECT_EQ(host::SleptMilliseconds(), 4000u);
#endif
}

// MSG_USERSELECT is handled by the source manager, so a source that receives it answers as for an
// unknown message.
TEST_F(Identity, OtherMessagesAreBadProtocol) {
    TW_IDENTITY id = {};
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &id), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
}

}  // namespace
