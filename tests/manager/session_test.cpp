// The control triplets and the announcements of the source, sent and
// received through wine's own Data Source Manager.
#include "image_transfer.h"
#include "manager_fixture.h"
#include "resources/resource_ids.h"
#include "stand_in.h"

namespace {

constexpr DWORD kAnnounceTimeoutMs = 10000;
constexpr DWORD kCameraStartMs = 5000;

using ManagerSession = ManagerTest;

TEST_F(ManagerSession, OpensListedSourceReportsStatusAndCloses) {
    std::vector<TW_IDENTITY> sources;
    ASSERT_TRUE(session.ListSources(sources)) << session.lastError();
    const TW_IDENTITY* ours = FindOurs(sources);
    ASSERT_NE(ours, nullptr) << "listed: " << Names(sources);
    EXPECT_EQ(TwainText(ours->Manufacturer), "Vexelor");
    EXPECT_EQ(V(ours->SupportedGroups) & (DG_CONTROL | DG_IMAGE), DG_CONTROL | DG_IMAGE);

    ASSERT_TRUE(session.OpenSource(*ours)) << session.lastError();
    EXPECT_NE(V(session.source().Id), 0u);
    EXPECT_EQ(session.SourceCondition(), TWCC_SUCCESS);

    TW_PENDINGXFERS pending = {};
    pending.Count = 7;
    EXPECT_EQ(session.CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(V(pending.Count), 0);

    // Ending a transfer that never began is refused; its condition code
    // reaches the application once.
    pending.Count = 7;
    EXPECT_EQ(session.CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_FAILURE);
    EXPECT_EQ(V(pending.Count), 0);
    EXPECT_EQ(session.SourceCondition(), TWCC_SEQERROR);
    EXPECT_EQ(session.SourceCondition(), TWCC_SUCCESS);

    EXPECT_TRUE(session.CloseSource()) << session.lastError();
    EXPECT_TRUE(session.CloseManager()) << session.lastError();
}

// The manager keeps the source loaded after MSG_CLOSEDS: the same record
// must take the next opening.
TEST_F(ManagerSession, ClosedSourceOpensAgain) {
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    const TW_UINT32 firstId = session.source().Id;
    ASSERT_TRUE(session.CloseSource()) << session.lastError();
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    EXPECT_NE(V(session.source().Id), firstId);
    TW_PENDINGXFERS pending = {};
    EXPECT_EQ(session.CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
}

TEST_F(ManagerSession, EnablingWithoutInterfaceAnnouncesTransferThroughManager) {
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    ASSERT_TRUE(session.Enable(false)) << session.lastError();
    EXPECT_EQ(session.WaitForSourceMessage(kAnnounceTimeoutMs), MSG_XFERREADY);
    EXPECT_TRUE(session.Disable()) << session.lastError();
}

TEST_F(ManagerSession, DisablingDuringTransferReturnsToOpen) {
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    ASSERT_TRUE(session.Enable(false)) << session.lastError();
    ASSERT_EQ(session.WaitForSourceMessage(kAnnounceTimeoutMs), MSG_XFERREADY);
    // The hidden preview window starts the camera from its own messages.
    ASSERT_TRUE(session.PumpMessages(kCameraStartMs, [] { return StandInCalls("CameraPlay") > 0; }));
    std::string error;
    const std::string path = TempImagePath("manager-disable.bmp");
    ASSERT_TRUE(TransferNative(session, path, &error)) << error;  // state 7

    ASSERT_TRUE(session.Disable()) << session.lastError();
    // Back in state 4: disabling is refused, enabling accepted.
    TW_USERINTERFACE ui = {};
    EXPECT_EQ(session.CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_FAILURE);
    EXPECT_EQ(session.SourceCondition(), TWCC_SEQERROR);
    EXPECT_TRUE(session.Enable(false)) << session.lastError();
}

// The application disables the source itself: no request to close is left
// with the manager, so the first message of the next acquisition in the same
// session is that acquisition's announcement, with the window shown or not.
class SecondAcquisition : public ManagerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SecondAcquisition, FirstHearsItsOwnAnnouncement) {
    const bool showUI = GetParam();
    if (showUI) dialogs.Expect([](HWND dialog) { return GetDlgItem(dialog, IDC_CAPTURE) != nullptr; });
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    for (int acquisition = 1; acquisition <= 2; ++acquisition) {
        SCOPED_TRACE("acquisition " + std::to_string(acquisition));
        ASSERT_TRUE(session.Enable(showUI)) << session.lastError();
        if (showUI)
            ASSERT_NO_FATAL_FAILURE(PressCapture());
        else
            ASSERT_EQ(session.WaitForSourceMessage(kAnnounceTimeoutMs), MSG_XFERREADY);
        std::string error;
        const std::string path = TempImagePath("manager-second.bmp");
        ASSERT_TRUE(TransferNative(session, path, &error)) << error;
        ASSERT_TRUE(EndTransfer(session, &error)) << error;
        DeleteFileA(path.c_str());
        ASSERT_TRUE(session.Disable()) << session.lastError();
    }
}

INSTANTIATE_TEST_SUITE_P(Interface, SecondAcquisition, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Shown" : "Hidden");
                         });

// A whole acquisition as the tool runs it, per transfer mechanism.
class ManagerAcquisition : public ManagerTest, public ::testing::WithParamInterface<TransferMechanism> {};

TEST_P(ManagerAcquisition, WritesTheCameraFrameAsBitmap) {
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    AcquireOptions options;
    options.outPath = TempImagePath((std::string("manager-") + MechanismName(GetParam()) + ".bmp").c_str());
    options.mechanism = GetParam();
    options.showUI = false;
    options.timeoutMs = kAnnounceTimeoutMs;
    // No settle time: without user interface the first image request opens
    // the camera if the hidden window has not yet, so the image is there at once.
    options.settleMs = 0;
    std::string error;
    ASSERT_TRUE(Acquire(session, options, [](const std::string&) {}, &error)) << error;
    EXPECT_FALSE(session.enabled());

    BmpFacts facts;
    ASSERT_TRUE(ReadBmpFacts(options.outPath, facts)) << options.outPath;
    EXPECT_EQ(facts.width, kDefaultCameraWidth);
    EXPECT_EQ(facts.height, kDefaultCameraHeight);
    EXPECT_EQ(facts.bitCount, 24);
}

INSTANTIATE_TEST_SUITE_P(Mechanisms, ManagerAcquisition,
                         ::testing::Values(TransferMechanism::Native, TransferMechanism::Memory),
                         [](const ::testing::TestParamInfo<TransferMechanism>& info) {
                             return std::string(MechanismName(info.param));
                         });

}  // namespace
