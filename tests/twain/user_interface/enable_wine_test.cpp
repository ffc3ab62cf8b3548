// Enabling and disabling the built source under wine, with the camera
// library stand-in and the selection dialog answered by a helper thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_watchers.h"
#include "source_session.h"

namespace {

// Drives the built source the way an application does: a session loads it with a camera
// description, opens it, enables it with or without the user interface, and the tests then read
// return codes, conditions, windows and recorded notifications. Helpers that answer the selection
// dialog or collect message boxes are constructed before the enabling call they serve, because
// that call may not return until somebody has answered. Camera callbacks arrive while the test
// pumps messages, so tests that need a captured image wait in PumpUntil. Unloading in TearDown
// ends each test, whatever state it reached.
std::string ThreeCameras() {
    std::string text;
    const char* names[] = {"Left", "Middle", "Right"};
    // The index keeps the serials distinct: i = 1 gives VX-SEL-1 with the name Middle. The bound
    // has to match the number of names.
    for (int i = 0; i < 3; ++i)
        text += std::string("[camera]\nserial = VX-SEL-") + std::to_string(i) + "\nproduct = VX-S\nfriendly = " +
                names[i] + "\nframe_rate = 10\nresolution = 320x240\n";
    return text;
}

// The vector travels through the LPARAM. Returning TRUE keeps the enumeration going; FALSE would
// end it at the first window.
BOOL CALLBACK CollectVisible(HWND window, LPARAM list) {
    if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// EnumThreadWindows visits top-level windows, so a child control such as an edit field does not
// appear in the result.
std::vector<HWND> VisibleWindowsOfThisThread() {
    std::vector<HWND> shown;
    EnumThreadWindows(GetCurrentThreadId(), CollectVisible, reinterpret_cast<LPARAM>(&shown));
    return shown;
}

class Enabling : public ::testing::Test {
protected:
    // Loading has to come before opening. With nullptr the session supplies its own camera setup,
    // which the tests below expect to show the name kDefaultCameraName; otherwise the text
    // describes the cameras.
    void Start(const char* cameras) {
        std::string error;
        ASSERT_TRUE(session.Load(&error, cameras)) << error;
        ASSERT_EQ(session.OpenSource(), TWRC_SUCCESS);
    }
    void TearDown() override { session.Unload(); }

    // In state 5 or 6 a pending transfer can be reset; in 4 it cannot.
    bool InStateFour() {
        TW_PENDINGXFERS pending = {};
        TW_USERINTERFACE ui = {};
        // The order matters: Condition reports on the disable call made just before it. The probe
        // is not free of effects either, since in state 6 the reset succeeds and moves the source
        // to 5, so tests call it last.
        return session.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending) == TWRC_FAILURE &&
               session.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) == TWRC_FAILURE &&
               session.Condition() == TWCC_SEQERROR;
    }

    SourceSession session;
};

TEST_F(Enabling, OneCameraOpensThePreviewWithoutTheSelectionDialog) {
    Start(nullptr);
    // Present although no dialog is expected: one that did appear would be cancelled and recorded,
    // and the test would fail on Shown.
    SelectionAnswer selection(IDCANCEL);
    ASSERT_EQ(session.Enable(true), TWRC_SUCCESS);
    EXPECT_TRUE(selection.Shown().empty());
    HWND preview = FindPreviewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(IsWindowVisible(preview));
    char caption[128] = "";
    GetWindowTextA(preview, caption, sizeof caption);
    EXPECT_STREQ(caption, kDefaultCameraName);
}

TEST_F(Enabling, EnterInThePreviewReachesItThroughTheApplicationsEvents) {
    Start(nullptr);
    ASSERT_EQ(session.Enable(true), TWRC_SUCCESS);
    HWND preview = FindPreviewWindow();
    ASSERT_NE(preview, nullptr);
    // Drops what enabling announced, so the count of 1 below belongs to the Enter key.
    session.ClearNotifications();
    MSG key = {};
    key.hwnd = preview;
    key.message = WM_KEYDOWN;
    key.wParam = VK_RETURN;
    TW_EVENT event = {};
    event.pEvent = &key;
    // Preset to a value other than MSG_NULL, so the check below proves that the source wrote the
    // field.
    event.TWMessage = MSG_PROCESSEVENT;
    EXPECT_EQ(session.Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_DSEVENT);
    EXPECT_EQ(event.TWMessage, MSG_NULL);
    EXPECT_EQ(session.NotificationCount(MSG_XFERREADY), 1);

    // Once the window is gone, no event is the source's.
    ASSERT_EQ(session.Disable(), TWRC_SUCCESS);
    // The source overwrote this field in the first call. The same key record is offered again, its
    // window handle now naming the closed preview.
    event.TWMessage = MSG_PROCESSEVENT;
    EXPECT_EQ(session.Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
}

TEST_F(Enabling, CancelInTheSelectionOfThreeFailsInStateFour) {
    const std::string cameras = ThreeCameras();
    Start(cameras.c_str());
    SelectionAnswer selection(IDCANCEL);
    EXPECT_EQ(session.Enable(true), TWRC_FAILURE);
    // Has to be read before InStateFour, whose failing calls replace the condition with a sequence
    // error.
    EXPECT_EQ(session.Condition(), TWCC_OPERATIONERROR);
    ASSERT_EQ(selection.Shown().size(), 1u);
    EXPECT_EQ(selection.Shown()[0], 3);
    EXPECT_EQ(FindPreviewWindow(), nullptr);
    EXPECT_TRUE(InStateFour());
}

TEST_F(Enabling, TheChosenRowIsTheCameraPreviewed) {
    const std::string cameras = ThreeCameras();
    Start(cameras.c_str());
    // Rows count from zero, so 2 picks the last of the three.
    SelectionAnswer selection(IDOK, 2);
    ASSERT_EQ(session.Enable(true), TWRC_SUCCESS);
    HWND preview = FindPreviewWindow();
    ASSERT_NE(preview, nullptr);
    char caption[128] = "";
    GetWindowTextA(preview, caption, sizeof caption);
    // The names are in the order the dialog sorts them, so row 2 is the third camera.
    EXPECT_STREQ(caption, "Right");
}

TEST_F(Enabling, NoCameraTellsTheUserAndFailsInStateFour) {
    Start(nullptr);
    // A limit of 0 hides the configured camera from the enumeration; -1 further down brings it
    // back without reloading the source.
    ASSERT_EQ(session.simcam.setFault(-1, "enumerate_limit = 0"), 0);
    {
        // The block ends this watcher before the second enabling, which gets a fresh one with no
        // texts in it.
        MessageBoxes boxes;
        EXPECT_EQ(session.Enable(true), TWRC_FAILURE);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"No device was found!"});
    }
    EXPECT_EQ(session.Condition(), TWCC_CHECKDEVICEONLINE);
    EXPECT_EQ(FindPreviewWindow(), nullptr);
    EXPECT_TRUE(InStateFour());
    // Without the user interface nobody waits for a click.
    {
        MessageBoxes boxes;
        EXPECT_EQ(session.Enable(false), TWRC_FAILURE);
        EXPECT_TRUE(boxes.Texts().empty());
    }
    EXPECT_EQ(session.Condition(), TWCC_CHECKDEVICEONLINE);

    // Plugged in: the next enable succeeds.
    ASSERT_EQ(session.simcam.setFault(-1, "enumerate_limit = -1"), 0);
    EXPECT_EQ(session.Enable(true), TWRC_SUCCESS);
}

TEST_F(Enabling, WithoutUserInterfaceTheTransferIsReadyAtOnceAndTheWindowStaysHidden) {
    Start(nullptr);
    // Cleared before enabling, because the announcement is sent during that call and is read below
    // as the first entry.
    session.ClearNotifications();
    ASSERT_EQ(session.Enable(false), TWRC_SUCCESS);
    ASSERT_EQ(session.NotificationCount(MSG_XFERREADY), 1);
    // A copy, so notifications recorded later cannot disturb the checks on it.
    const ManagerNotification call = session.Notifications()[0];
    EXPECT_EQ(call.originId, session.source.Id);
    EXPECT_STREQ(call.originProduct, session.source.ProductName);
    EXPECT_EQ(call.destinationId, session.app.Id);
    EXPECT_EQ(call.dg, DG_CONTROL);
    EXPECT_EQ(call.dat, DAT_NULL);
    EXPECT_TRUE(call.dataIsNull);

    EXPECT_EQ(FindPreviewWindow(), nullptr) << "a dialog without the user interface";
    // State 6: MSG_ENDXFER needs 7, MSG_RESET takes 6 to 5.
    TW_PENDINGXFERS pending = {};
    // The refused call leaves the state at 6, which the successful reset at the end relies on.
    EXPECT_EQ(session.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_FAILURE);
    EXPECT_EQ(session.Condition(), TWCC_SEQERROR);
    // Hidden, it still opens the camera and captures.
    EXPECT_TRUE(PumpUntil([&] { return session.CameraCallCount("CameraImageProcess") > 0; }, 8000));
    EXPECT_EQ(session.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
}

// Without the user interface the source makes no dialog, and nothing of it
// takes the keyboard or the activation from the application's window.
TEST_F(Enabling, WithoutUserInterfaceNoDialogIsMadeAndTheFocusStaysWithTheApplication) {
    Start(nullptr);
    HWND application = CreateWindowExA(0, "STATIC", "application", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                       nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(application, nullptr);
    HWND field = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 200, 24, application,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    SetActiveWindow(application);
    SetFocus(field);
    // Without this precondition the later focus checks would prove nothing.
    ASSERT_EQ(GetFocus(), field);

    ASSERT_EQ(session.Enable(false, application), TWRC_SUCCESS);
    // Checked right after enabling and again once frames have been displayed, since either phase
    // could take the focus.
    EXPECT_EQ(GetFocus(), field);
    // The camera streams into its hidden window while the application runs its loop.
    ASSERT_TRUE(PumpUntil([&] { return session.CameraCallCount("CameraDisplayRGB24") >= 3; }, 8000));
    EXPECT_EQ(GetFocus(), field);
    EXPECT_EQ(GetActiveWindow(), application);
    EXPECT_EQ(FindPreviewWindow(), nullptr);
    // Comparing the whole list also catches windows that FindPreviewWindow does not look for.
    EXPECT_EQ(VisibleWindowsOfThisThread(), std::vector<HWND>{application}) << "a window of the source was shown";

    HGLOBAL bitmap = nullptr;
    ASSERT_EQ(session.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_XFERDONE);
    // The delivered handle belongs to the application, which has to free it.
    GlobalFree(bitmap);
    ASSERT_EQ(session.Disable(), TWRC_SUCCESS);
    EXPECT_EQ(GetFocus(), field);
    // Destroys the edit field too, as a child of this window.
    DestroyWindow(application);
}

TEST_F(Enabling, DisableInTheMiddleOfATransferReturnsToStateFour) {
    Start(nullptr);
    ASSERT_EQ(session.Enable(false), TWRC_SUCCESS);
    ASSERT_TRUE(PumpUntil([&] { return session.CameraCallCount("CameraImageProcess") > 0; }, 8000));
    // A delivered native transfer leaves state 7 until the application ends it.
    HGLOBAL bitmap = nullptr;
    ASSERT_EQ(session.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_XFERDONE);
    GlobalFree(bitmap);
    // Limits the check for a close request to what disabling itself sends.
    session.ClearNotifications();
    ASSERT_EQ(session.Disable(), TWRC_SUCCESS);
    EXPECT_EQ(FindPreviewWindow(), nullptr);
    // The application closed the window itself: nothing asks it to.
    EXPECT_EQ(session.NotificationCount(MSG_CLOSEDSREQ), 0);
    // Disabling has to release the camera, and exactly once.
    EXPECT_EQ(session.CameraCallCount("CameraUnInit"), 1);
    EXPECT_TRUE(InStateFour());
}

}  // namespace
