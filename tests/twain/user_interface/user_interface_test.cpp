// DAT_USERINTERFACE: enabling picks a camera and creates the preview window,
// disabling closes and destroys it.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "camera/ui_texts.h"
#include "manager_recorder.h"
#include "source_fixture.h"

#if !defined(_WIN32)
#include "stand_in_control.h"
#endif

namespace {

using Events = std::vector<std::string>;

// A made-up handle with no window behind it; the tests just compare it with what the fakes and the
// context recorded.
HWND const kParent = reinterpret_cast<HWND>(0x1234);

// Runs the enabling and disabling messages against fakes. Connect fills the fake camera's device
// list, Enable sends the message that enumerates it, picks a row and builds the preview, and the
// tests compare the context with the event strings the fake preview logged. Those strings are
// compared in order, so they also pin down the sequence of steps.
class UserInterface : public SourceFixture {
protected:
    // Returns the bare return code; the reason for a failure has to be fetched with Condition
    // before another call replaces it.
    TW_UINT16 Enable(TW_BOOL showUI) {
        TW_USERINTERFACE ui = {};
        ui.ShowUI = showUI;
        ui.ModalUI = 1;
        ui.hParent = kParent;
        return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    }
    // The record is all zero, so disabling has to work from what the context kept at enabling.
    TW_UINT16 Disable() {
        TW_USERINTERFACE ui = {};
        return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    }
    // Appends to the list, so repeated calls add up, and the order of the names is the order of
    // the rows.
    void Connect(std::initializer_list<const char*> names) {
        for (const char* name : names) camera->devices.push_back(MakeDevice(name, "VX-130C"));
    }
};

TEST_F(UserInterface, OneCameraOpensItsPreviewWithoutAskingTheUser) {
    Open();
    // Connecting after Open is enough, because the devices are enumerated at enabling.
    Connect({"Only"});
    ASSERT_EQ(Enable(TRUE), TWRC_SUCCESS);
    EXPECT_TRUE(FakeChoiceCalls().empty());
    // The number after "create" is the dialog template, which depends on the interface language;
    // 1132 belongs to index 0.
    EXPECT_EQ(FakePreviewEvents(), (Events{"new Only", "create 1132", "show"}));
    EXPECT_EQ(FakePreviewParent(), kParent);
    EXPECT_EQ(context().hParent, kParent);
    ASSERT_NE(context().previewWin, nullptr);
    EXPECT_EQ(context().state, kStateEnabled);
    // The application's events reach the window's keyboard handling.
    EXPECT_EQ(context().hDialogWnd, fakeWindow().hwnd);
}

class PreviewTemplate : public UserInterface, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void TearDown() override {
        // The language is a global that outlives the fixture. Left at 1 or 2, it would break later
        // tests that expect template 1132.
        LanguageIndex = 0;
        UserInterface::TearDown();
    }
};

TEST_P(PreviewTemplate, FollowsTheInterfaceLanguage) {
    LanguageIndex = GetParam().first;
    Open();
    Connect({"Cam"});
    ASSERT_EQ(Enable(TRUE), TWRC_SUCCESS);
    // Guards the index below: entry 0 is the construction, entry 1 the creation with its template
    // number.
    ASSERT_GE(FakePreviewEvents().size(), 2u);
    EXPECT_EQ(FakePreviewEvents()[1], "create " + std::to_string(GetParam().second));
}

// The templates are not consecutive: index 2 uses 1135, so the number cannot be computed as 1132
// plus the index.
INSTANTIATE_TEST_SUITE_P(Languages, PreviewTemplate,
                         ::testing::Values(std::make_pair(0, 1132), std::make_pair(1, 1133), std::make_pair(2, 1135)));

// No camera: the condition says to check the device (an application of
// protocol 1.5 or older gets the operation error it knows), and with the
// user interface the user is told; a camera plugged in later is found.
struct NoCameraCase {
    const char* name;
    TW_BOOL showUI;
    TW_UINT16 protocolMinor;
    TW_UINT16 condition;
    // How many times the user is told: once with the user interface, not at all without.
    size_t messages;
};

class NoCamera : public UserInterface, public ::testing::WithParamInterface<NoCameraCase> {};

TEST_P(NoCamera, FailsWithTheConditionToCheckTheDeviceAndLaterSucceeds) {
    app.ProtocolMajor = 1;
    // Set ahead of Open, so the source is opened by an application of this protocol version.
    app.ProtocolMinor = GetParam().protocolMinor;
    Open();
    EXPECT_EQ(Enable(GetParam().showUI), TWRC_FAILURE);
    EXPECT_EQ(Condition(), GetParam().condition);
    EXPECT_EQ(context().state, kStateOpen);
    EXPECT_EQ(context().previewWin, nullptr);
    EXPECT_EQ(context().hParent, kParent);  // kept although the call failed
    EXPECT_TRUE(FakePreviewEvents().empty());
    // Has to stop the test on a mismatch, since the next line reads the first report.
    ASSERT_EQ(FakeNoCameraReports().size(), GetParam().messages);
    if (GetParam().messages != 0) EXPECT_EQ(FakeNoCameraReports()[0], kParent);

    // The failed enabling left the source open in state 4, so the second attempt needs no
    // reopening.
    Connect({"Plugged in"});
    EXPECT_EQ(Enable(TRUE), TWRC_SUCCESS);
    EXPECT_EQ(context().state, kStateEnabled);
}

// Minor version 5 changes just the condition: the user still gets one message, as with version 9.
INSTANTIATE_TEST_SUITE_P(Cases, NoCamera,
                         ::testing::Values(NoCameraCase{"ShownToTheUser", TRUE, 9, TWCC_CHECKDEVICEONLINE, 1},
                                           NoCameraCase{"WithoutUserInterface", FALSE, 9, TWCC_CHECKDEVICEONLINE, 0},
                                           NoCameraCase{"ProtocolOneFive", TRUE, 5, TWCC_OPERATIONERROR, 1}),
                         [](const auto& info) { return std::string(info.param.name); });


TEST_F(UserInterface, SeveralCamerasAskTheUserWithTheWholeList) {
    Open();
    Connect({"A", "B", "C"});
    // The first argument is the row the fake dialog answers, counted from zero, and the second the
    // list it leaves behind. Row 2 of A, B, C is C.
    SetFakeChoice(2, {MakeDevice("A", ""), MakeDevice("B", ""), MakeDevice("C", "")});
    ASSERT_EQ(Enable(TRUE), TWRC_SUCCESS);
    ASSERT_EQ(FakeChoiceCalls().size(), 1u);
    EXPECT_EQ(FakeChoiceCalls()[0].parent, kParent);
    ASSERT_EQ(FakeChoiceCalls()[0].count, 3);
    EXPECT_STREQ(FakeChoiceCalls()[0].shown[1].friendlyName, "B");
    EXPECT_EQ(FakePreviewEvents()[0], "new C");
}

TEST_F(UserInterface, TheChosenRowRefersToTheListAfterARescan) {
    Open();
    Connect({"A", "B", "C"});
    // The fake dialog replaces three cameras by two. Row 1 is B in the list from before the rescan
    // and "New second" in the one after it; the preview has to take the latter.
    SetFakeChoice(1, {MakeDevice("New first", ""), MakeDevice("New second", "")});
    ASSERT_EQ(Enable(TRUE), TWRC_SUCCESS);
    EXPECT_EQ(FakePreviewEvents()[0], "new New second");
}

TEST_F(UserInterface, NoChoiceIsAnOperationErrorWithoutWindowOrMessage) {
    Open();
    Connect({"A", "B", "C"});
    // A row of -1 means that the dialog ended without a choice.
    SetFakeChoice(-1, {});
    EXPECT_EQ(Enable(TRUE), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
    // Tells this case from the one without cameras: a user who declined to choose is not told that
    // no device was found.
    EXPECT_TRUE(FakeNoCameraReports().empty());
    EXPECT_EQ(context().state, kStateOpen);
    EXPECT_EQ(context().previewWin, nullptr);
    EXPECT_TRUE(FakePreviewEvents().empty());
}

TEST_F(UserInterface, ACountBeyondTheBufferOffersOnlyWhatTheBufferHolds) {
    Open();
    // 70 devices exceed the 64 entries the source's buffer holds, so the dialog is offered 64.
    for (int i = 0; i < 70; ++i) Connect({"Many"});
    // Row 63 is the last valid index of 64 entries, which checks the upper edge of the list.
    SetFakeChoice(63, std::vector<CameraDevInfo>(64, MakeDevice("Last", "")));
    ASSERT_EQ(Enable(TRUE), TWRC_SUCCESS);
    ASSERT_EQ(FakeChoiceCalls().size(), 1u);
    EXPECT_EQ(FakeChoiceCalls()[0].count, 64);
    EXPECT_EQ(FakePreviewEvents()[0], "new Last");
}

// Without the user interface nobody is there to answer the selection dialog:
// the camera this user chose last is taken, or the first.
struct UnattendedChoiceCase {
    const char* name;
    int connected;
    int remembered;  // the row the remembered choice answers
    int offered;     // the rows it is asked about
    const char* previewed;
};

class UnattendedChoice : public UserInterface, public ::testing::WithParamInterface<UnattendedChoiceCase> {};

TEST_P(UnattendedChoice, TakesTheRememberedCameraWithoutADialog) {
    const UnattendedChoiceCase& c = GetParam();
    Open();
    const char* names[] = {"A", "B", "C"};
    // Rows from the third on share the name C, so 70 cameras need no longer table. Row 63 is
    // therefore expected as "C".
    for (int i = 0; i < c.connected; ++i) Connect({names[i < 3 ? i : 2]});
    SetFakeLastChosen(c.remembered);
    ASSERT_EQ(Enable(FALSE), TWRC_SUCCESS);
    EXPECT_TRUE(FakeChoiceCalls().empty()) << "the selection dialog was shown";
    ASSERT_EQ(FakeLastChosenCalls().size(), 1u);
    // The remembered choice is asked about the rows that fit the buffer: 3 of 3, but 64 of 70.
    EXPECT_EQ(FakeLastChosenCalls()[0], c.offered);
    // The event reads "new capture" where the user interface gives plain "new": a different kind
    // of object is built when no dialog is wanted.
    EXPECT_EQ(FakePreviewEvents()[0], std::string("new capture ") + c.previewed);
    EXPECT_EQ(context().state, kStateXferReady);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnattendedChoice,
                         ::testing::Values(UnattendedChoiceCase{"TheFirst", 3, 0, 3, "A"},
                                           UnattendedChoiceCase{"TheRememberedOne", 3, 2, 3, "C"},
                                           UnattendedChoiceCase{"BeyondTheBuffer", 70, 63, 64, "C"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserInterface, WindowMemoryShortFailsWithLowMemoryInStateFour) {
    Open();
    Connect({"Cam"});
    // The camera is found and the failure comes at the preview object itself, hence low memory and
    // not the operation error that a failed creation gives.
    FailNextPreviewAllocation();
    EXPECT_EQ(Enable(TRUE), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_LOWMEMORY);
    EXPECT_EQ(context().state, kStateOpen);
    EXPECT_EQ(context().previewWin, nullptr);
}

// A dialog the system would not create is no success: nothing would ever be announced.
TEST_F(UserInterface, AWindowThatCannotBeCreatedFailsTheEnablingInStateFour) {
    Open();
    Connect({"Cam"});
    // Both modes are tried because they build different objects. The second pass also shows that
    // the first left the source in a state where enabling is allowed.
    for (TW_BOOL showUI : {TRUE, FALSE}) {
        // Armed inside the loop, since it covers just the next creation.
        FailNextPreviewCreation();
        EXPECT_EQ(Enable(showUI), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
        EXPECT_EQ(context().state, kStateOpen);
        EXPECT_EQ(context().previewWin, nullptr);
        // Here the object did get allocated before its window failed, so it has to be deleted
        // again.
        EXPECT_EQ(LiveFakePreviews(), 0);
    }
}

TEST_F(UserInterface, WithoutUserInterfaceTheWindowStaysHiddenAndTransferIsReady) {
#if !defined(_WIN32)
    // Installed before opening, so the source finds this manager, and with its list of calls
    // emptied.
    InstallRecordingManager();
#endif
    Open();
    Connect({"Cam"});
    ASSERT_EQ(Enable(FALSE), TWRC_SUCCESS);
    // A capture without dialog is created, and its camera opened before the
    // announcement, so that an image request from any thread finds it open.
    EXPECT_EQ(FakePreviewEvents(), (Events{"new capture Cam", "create 1132", "open camera"}));
    EXPECT_EQ(context().state, kStateXferReady);
#if !defined(_WIN32)
    ASSERT_EQ(ManagerCalls().size(), 1u);
    EXPECT_EQ(ManagerCalls()[0].msg, MSG_XFERREADY);
    // The state is already 6 while the manager is being called, so an application that starts the
    // transfer from within the notification is not refused.
    EXPECT_EQ(ManagerCalls()[0].stateDuringCall, kStateXferReady);
    // All three events listed above, the opening of the camera included, came before the
    // announcement.
    EXPECT_EQ(ManagerCalls()[0].previewEventsBeforeCall, 3u);
#endif
}

TEST_F(UserInterface, WithoutUserInterfaceAndWithoutManagerTheStateIsStillSix) {
    // No recorder is installed here: reaching state 6 must not depend on the announcement being
    // delivered.
    Open();
    Connect({"Cam"});
    ASSERT_EQ(Enable(FALSE), TWRC_SUCCESS);
    EXPECT_EQ(context().state, kStateXferReady);
}

class EnableOutOfState : public UserInterface, public ::testing::WithParamInterface<TW_UINT32> {};

TEST_P(EnableOutOfState, IsASequenceError) {
    Enter(GetParam());
    Connect({"Cam"});
    // Remembered to show that the refused call neither replaces nor drops the window that is
    // there.
    PreviewPort* before = context().previewWin;
    EXPECT_EQ(Enable(TRUE), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    EXPECT_EQ(context().state, GetParam());
    EXPECT_EQ(context().previewWin, before);
    // The state is checked before the cameras are searched, so a refused call does not touch the
    // camera library.
    EXPECT_EQ(camera->enumerateCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(States, EnableOutOfState, ::testing::Values(kStateEnabled, kStateXferReady, kStateTransferring));

TEST_F(UserInterface, EnableBeforeOpenIsASequenceError) {
    Connect({"Cam"});
    EXPECT_EQ(Enable(TRUE), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    EXPECT_EQ(context().state, kStateLoaded);
}

class DisableInState : public UserInterface, public ::testing::WithParamInterface<TW_UINT32> {};

TEST_P(DisableInState, ClosesTheWindowBeforeDeletingItAndReturnsToFour) {
    Open();
    Connect({"Cam"});
    ASSERT_EQ(Enable(TRUE), TWRC_SUCCESS);
    // Written directly, to reach states 6 and 7 without running a transfer.
    context().state = GetParam();
    const TW_UINT32 appId = context().appIdentity.Id;
    // Enabling has logged its own events; counting them here lets the comparison below see just
    // what disabling adds.
    const size_t eventsBefore = FakePreviewEvents().size();
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    EXPECT_EQ(context().state, kStateOpen);
    EXPECT_EQ(context().previewWin, nullptr);
    EXPECT_EQ(context().hDialogWnd, nullptr);
    EXPECT_EQ(LiveFakePreviews(), 0);
    const Events afterDisable(FakePreviewEvents().begin() + eventsBefore, FakePreviewEvents().end());
    // The window has to be closed while its object still exists.
    EXPECT_EQ(afterDisable, (Events{"close", "delete"}));
    // Disabling undoes the window and the state but keeps the application's identity and the
    // parent handle.
    EXPECT_EQ(context().appIdentity.Id, appId);
    EXPECT_EQ(context().hParent, kParent);
}

INSTANTIATE_TEST_SUITE_P(States, DisableInState, ::testing::Values(kStateEnabled, kStateXferReady, kStateTransferring));

TEST_F(UserInterface, DisableThenEnableAgainOpensANewWindow) {
    Open();
    Connect({"Cam"});
    ASSERT_EQ(Enable(TRUE), TWRC_SUCCESS);
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(TRUE), TWRC_SUCCESS);
    // A count of 1 after two enablings shows that the first window was deleted.
    EXPECT_EQ(LiveFakePreviews(), 1);
    EXPECT_EQ(context().state, kStateEnabled);
}

// A name agreed in state 4, before any preview window exists, is the one the
// window created at enabling writes to; it does not outlive the application.
TEST_F(UserInterface, AFileNameSetBeforeEnablingReachesTheWindow) {
    Open();
    Connect({"Cam"});
    const std::string path = "vx_name_before_enabling.bmp";
    TW_SETUPFILEXFER setup = {};
    strcpy(setup.FileName, path.c_str());
    // Sent in state 4, while there is no window to hand the name to, so the source has to keep it
    // in the context.
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    ASSERT_EQ(Enable(FALSE), TWRC_SUCCESS);
    EXPECT_STREQ(context().transferFile, path.c_str());
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(TRUE), TWRC_SUCCESS);
    EXPECT_STREQ(context().transferFile, path.c_str());

    // Closing the source is what forgets the name; the disabling above did not.
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    Open();
    ASSERT_EQ(Enable(FALSE), TWRC_SUCCESS);
    EXPECT_STREQ(context().transferFile, "");
}

class DisableOutOfState : public UserInterface, public ::testing::WithParamInterface<TW_UINT32> {};

TEST_P(DisableOutOfState, IsASequenceError) {
    // State 3 is where the fixture starts, so just the case for state 4 needs opening. Neither
    // case has been enabled.
    if (GetParam() >= kStateOpen) Open();
    EXPECT_EQ(Disable(), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    EXPECT_EQ(context().state, GetParam());
}

INSTANTIATE_TEST_SUITE_P(States, DisableOutOfState, ::testing::Values(kStateLoaded, kStateOpen));

class OtherMessage : public UserInterface, public ::testing::WithParamInterface<TW_UINT16> {};

TEST_P(OtherMessage, IsABadProtocol) {
    // Taken to an enabled source, so that the untouched state and window can be checked after the
    // refusal.
    Enter(kStateEnabled);
    TW_USERINTERFACE ui = {};
    ui.ShowUI = TRUE;
    EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, GetParam(), &ui), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
    EXPECT_EQ(context().state, kStateEnabled);
    EXPECT_NE(context().previewWin, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Messages, OtherMessage, ::testing::Values(MSG_ENABLEDSUIONLY, MSG_GET, MSG_NULL, MSG_OPENDS));

// Without the user interface an application asks for a series of images
// with CAP_XFERCOUNT: MSG_ENDXFER counts down and the source stays ready, each
// next image a new frame, until the last. With the user interface each
// Capture is one image, and so is an enabling for -1 and 1.
struct SeriesCase {
    const char* name;
    TW_BOOL showUI;
    TW_INT16 count;
    int images;  // delivered before the source is enabled again without a pending image
};

class Series : public UserInterface, public ::testing::WithParamInterface<SeriesCase> {
protected:
    // Negotiates the count as an application would, in a movable global block that holds a
    // one-value container. The block stays the caller's and is freed after the call.
    void SetTransferCount(TW_INT16 count) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(TW_ONEVALUE));
        auto* value = static_cast<TW_ONEVALUE*>(GlobalLock(block));
        value->ItemType = TWTY_INT16;
        // Item is 32 bits wide. Casting through 16 bits stores -1 as 0x0000FFFF; a direct
        // conversion would fill the upper half as well.
        value->Item = static_cast<TW_UINT16>(count);
        GlobalUnlock(block);
        TW_CAPABILITY capability = {CAP_XFERCOUNT, TWON_ONEVALUE, block};
        ASSERT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability), TWRC_SUCCESS);
        GlobalFree(block);
    }
    TW_UINT16 Pending(TW_UINT16 msg, TW_UINT16* count) {
        TW_PENDINGXFERS pending = {};
        // A marker: if the source left the count unwritten, 99 would show up where 0 is expected.
        pending.Count = 99;
        const TW_UINT16 rc = Call(DG_CONTROL, DAT_PENDINGXFERS, msg, &pending);
        *count = pending.Count;
        return rc;
    }
    // Enabled for the series, the camera open with a frame; with the user interface after a Capture.
    void EnableWithFrames(const SeriesCase& c) {
        Open();
        Connect({"Cam"});
        // A failed assertion in a helper just returns from that helper; this wrapper passes the
        // failure on. The count is set before enabling, while the source is still in state 4.
        ASSERT_NO_FATAL_FAILURE(SetTransferCount(c.count));
        ASSERT_EQ(Enable(c.showUI), TWRC_SUCCESS);
        fakeWindow().cameraHandle = 5;
        camera->resolution.pairs[0] = {4, 2};
        SetPatternFrame(fakeWindow(), 4, 2);
        // With the user interface enabling stops at state 5. This transition takes the place of
        // the user pressing Capture.
        if (c.showUI) ChangeState(context(), kStateXferReady);
    }
};

TEST_P(Series, EndOfTransferCountsDownAndEachNextImageIsANewFrame) {
    const SeriesCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(EnableWithFrames(c));
    for (int image = 1; image <= c.images; ++image) {
        SCOPED_TRACE("image " + std::to_string(image));
        const int left = c.images - image;
        TW_UINT16 count = 0;
        ASSERT_EQ(Pending(MSG_GET, &count), TWRC_SUCCESS);
        // For three images this reads 3, 2, 1 on successive passes. A single image reports 0 even
        // while it is pending.
        EXPECT_EQ(count, c.images > 1 ? left + 1 : 0);
        TW_HANDLE bitmap = nullptr;
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_XFERDONE);
        GlobalFree(bitmap);
        ASSERT_EQ(Pending(MSG_ENDXFER, &count), TWRC_SUCCESS);
        EXPECT_EQ(count, left);
        // With three images, the first two ends return to state 6 with 2 and 1 left, and the third
        // drops to state 5 with 0.
        EXPECT_EQ(context().state, left > 0 ? kStateXferReady : kStateEnabled);
        // The next image of the series waits for a frame the last did not have.
        EXPECT_EQ(fakeWindow().newFrameRequests, image < c.images ? image : c.images - 1);
    }
    // The loop ended in state 5, where no image is pending, so one more request is out of
    // sequence.
    TW_HANDLE bitmap = nullptr;
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
}

INSTANTIATE_TEST_SUITE_P(Counts, Series,
                         ::testing::Values(SeriesCase{"ThreeWithoutTheUserInterface", FALSE, 3, 3},
                                           SeriesCase{"TheLargestWithoutTheUserInterface", FALSE, 25, 25},
                                           SeriesCase{"OneWithoutTheUserInterface", FALSE, 1, 1},
                                           SeriesCase{"AllItHasWithoutTheUserInterface", FALSE, -1, 1},
                                           SeriesCase{"ThreeWithTheUserInterface", TRUE, 3, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Series, ResetEndsTheSeries) {
    // Not a parameterized test, so GetParam is unavailable and the case is given by hand.
    ASSERT_NO_FATAL_FAILURE(EnableWithFrames(SeriesCase{"", FALSE, 3, 3}));
    TW_HANDLE bitmap = nullptr;
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_XFERDONE);
    GlobalFree(bitmap);
    TW_UINT16 count = 0;
    ASSERT_EQ(Pending(MSG_ENDXFER, &count), TWRC_SUCCESS);
    ASSERT_EQ(count, 2);
    // Drops the two remaining images at once and goes from state 6 to 5, where ending them singly
    // would take two calls.
    ASSERT_EQ(Pending(MSG_RESET, &count), TWRC_SUCCESS);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(context().state, kStateEnabled);
    EXPECT_EQ(Pending(MSG_GET, &count), TWRC_SUCCESS);
    EXPECT_EQ(count, 0);
    // Enabled again, the series starts over.
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(FALSE), TWRC_SUCCESS);
    EXPECT_EQ(Pending(MSG_GET, &count), TWRC_SUCCESS);
    // The full 3, not the 2 left before the reset: the negotiated count survives disabling.
    EXPECT_EQ(count, 3);
}

}  // namespace
