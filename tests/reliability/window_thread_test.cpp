// An application that moves its TWAIN calls between threads: the preview
// window belongs to the thread that enabled the source, and the calls that
// would create, change or destroy it from another thread are refused whole,
// with no message loop needed on the window's thread.
#include "source_probe.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr char kSerial[] = "VX-THREADS-0";

std::string OneCamera() {
    return std::string("[camera]\nserial = ") + kSerial + "\nfriendly = Threads\nframe_rate = 30\nresolution = 320x240\n";
}

struct ForeignCall {
    const char* name;
    TW_UINT16 dat;
    TW_UINT16 msg;
};

// Every call that touches the window; the events carry a message for it.
const ForeignCall kForeignCalls[] = {
    {"MSG_DISABLEDS", DAT_USERINTERFACE, MSG_DISABLEDS},
    {"MSG_ENABLEDS", DAT_USERINTERFACE, MSG_ENABLEDS},
    {"MSG_CLOSEDS", DAT_IDENTITY, MSG_CLOSEDS},
    {"MSG_PROCESSEVENT", DAT_EVENT, MSG_PROCESSEVENT},
};

struct ForeignAnswer {
    TW_UINT16 rc;
    TW_UINT16 condition;
    TW_UINT16 eventMessage;
};

// Runs the call on a thread of its own while this one runs no messages; a
// call that waits for this thread's messages fails the test, and then gets them.
ForeignAnswer CallFromAnotherThread(SourceSession& session, const ForeignCall& call, HWND preview) {
    ForeignAnswer answer = {};
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread other([&] {
        TW_USERINTERFACE ui = {};
        ui.ShowUI = 1;
        MSG message = {};
        message.hwnd = preview;
        message.message = WM_KEYDOWN;
        message.wParam = VK_RETURN;
        TW_EVENT event = {};
        event.pEvent = &message;
        event.TWMessage = 0xBEEF;
        void* data = &ui;
        if (call.dat == DAT_IDENTITY) data = &session.source;
        if (call.dat == DAT_EVENT) data = &event;
        answer.rc = session.Call(DG_CONTROL, call.dat, call.msg, data);
        answer.condition = session.Condition();
        answer.eventMessage = event.TWMessage;
        SetEvent(done);
    });
    if (WaitForSingleObject(done, 5000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << call.name << " waited for the window's thread";
        PumpUntil([&] { return WaitForSingleObject(done, 0) == WAIT_OBJECT_0; }, 10000);
    }
    other.join();
    CloseHandle(done);
    return answer;
}

class WindowThread : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(session.Load(&error, OneCamera().c_str())) << error;
        ASSERT_EQ(session.OpenSource(), TWRC_SUCCESS);
    }
    void TearDown() override { session.Unload(); }

    SourceSession session;
};

TEST_F(WindowThread, AnotherThreadIsRefusedAndTheWindowGoesOnOnItsOwnThread) {
    ASSERT_EQ(session.Enable(true), TWRC_SUCCESS);
    ASSERT_TRUE(PumpUntil([] { return CameraOpenAnywhere(kSerial); }, 5000)) << "the preview never opened its camera";
    const HWND preview = FindPreviewWindow();
    ASSERT_NE(preview, nullptr);

    for (const ForeignCall& call : kForeignCalls) {
        SCOPED_TRACE(call.name);
        const ForeignAnswer answer = CallFromAnotherThread(session, call, preview);
        EXPECT_EQ(answer.rc, TWRC_FAILURE);
        EXPECT_EQ(answer.condition, TWCC_SEQERROR);
        EXPECT_EQ(answer.eventMessage, 0xBEEF) << "the event was answered";
        EXPECT_TRUE(IsWindow(preview));
        EXPECT_TRUE(CameraOpenAnywhere(kSerial));
    }

    // The window's timers tick on its object, which must still be there.
    session.ClearNotifications();
    PumpFor(1500);  // past the statistics timer's next tick
    EXPECT_EQ(FindPreviewWindow(), preview);
    EXPECT_EQ(ProbeState(session), kStateEnabled);
    EXPECT_EQ(session.NotificationCount(MSG_CLOSEDSREQ), 0);

    // Its own thread still captures, disables and closes.
    SendMessageA(preview, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(session.NotificationCount(MSG_XFERREADY), 1);
    EXPECT_EQ(session.Disable(), TWRC_SUCCESS);
    EXPECT_FALSE(IsWindow(preview));
    EXPECT_FALSE(CameraOpenAnywhere(kSerial));
    EXPECT_EQ(session.CloseSource(), TWRC_SUCCESS);
}

// The window's thread is the one that enabled, not the one that loaded:
// here a second thread with a message loop of its own.
TEST_F(WindowThread, TheEnablingThreadOwnsTheWindowAndTheLoadingThreadIsRefused) {
    HANDLE enabled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE finish = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    TW_UINT16 enableRc = 0;
    TW_UINT16 disableRc = 0;
    bool windowGone = false;
    std::thread owner([&] {
        enableRc = session.Enable(true);
        PumpUntil([] { return CameraOpenAnywhere(kSerial); }, 5000);
        SetEvent(enabled);
        PumpUntil([&] { return WaitForSingleObject(finish, 0) == WAIT_OBJECT_0; }, 10000);
        disableRc = session.Disable();
        windowGone = FindPreviewWindow() == nullptr;
    });
    ASSERT_EQ(WaitForSingleObject(enabled, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(enableRc, TWRC_SUCCESS);
    EXPECT_TRUE(CameraOpenAnywhere(kSerial));

    TW_USERINTERFACE ui = {};
    EXPECT_EQ(session.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_FAILURE);
    EXPECT_EQ(session.Condition(), TWCC_SEQERROR);
    EXPECT_EQ(session.Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &session.source), TWRC_FAILURE);
    EXPECT_EQ(session.Condition(), TWCC_SEQERROR);
    EXPECT_TRUE(CameraOpenAnywhere(kSerial));

    SetEvent(finish);
    owner.join();
    CloseHandle(enabled);
    CloseHandle(finish);
    EXPECT_EQ(disableRc, TWRC_SUCCESS);
    EXPECT_TRUE(windowGone);
    EXPECT_FALSE(CameraOpenAnywhere(kSerial));
    // Without a window every thread may close.
    EXPECT_EQ(session.CloseSource(), TWRC_SUCCESS);
}

// A thread that enables and then ends takes the window with it, and the
// camera it opened would stay open for the life of the process: the next call,
// from whichever thread, closes the camera and asks the application to close
// the source; a live thread then disables and closes it.
class EndedWindowThread : public WindowThread, public ::testing::WithParamInterface<bool> {};

TEST_P(EndedWindowThread, TheNextCallClosesTheCameraAndALiveThreadDisablesAndCloses) {
    const bool showUI = GetParam();
    TW_UINT16 enableRc = 0;
    bool opened = false;
    std::thread owner([&] {
        enableRc = session.Enable(showUI);
        opened = PumpUntil([] { return CameraOpenAnywhere(kSerial); }, 5000);
    });
    owner.join();
    ASSERT_EQ(enableRc, TWRC_SUCCESS);
    ASSERT_TRUE(opened) << "the window never opened its camera";
    EXPECT_EQ(FindPreviewWindow(), nullptr) << "the window outlived its thread";
    EXPECT_TRUE(CameraOpenAnywhere(kSerial));

    session.ClearNotifications();
    TW_UINT32 group = 0;
    EXPECT_EQ(session.Call(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_SUCCESS);
    EXPECT_FALSE(CameraOpenAnywhere(kSerial)) << "the camera stayed open after its window's thread ended";
    EXPECT_EQ(session.NotificationCount(MSG_CLOSEDSREQ), 1);
    EXPECT_EQ(session.Disable(), TWRC_SUCCESS);
    EXPECT_EQ(session.CloseSource(), TWRC_SUCCESS);
    EXPECT_EQ(session.NotificationCount(MSG_CLOSEDSREQ), 1);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, EndedWindowThread, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithTheUserInterface" : "WithoutTheUserInterface");
                         });

}  // namespace
