// An application that calls the source again while one of the source's
// modal dialogs runs its message loop inside an earlier call: from a timer
// or a window of its own, it closes the source. The earlier call must not
// carry on as if nothing had happened.
#include "source_probe.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "resources/resource_ids.h"

namespace {

constexpr UINT kCloseTheSource = WM_APP + 1;
constexpr UINT kDisableAndClose = WM_APP + 2;
constexpr int kMessageTextId = 0xFFFF;
constexpr char kWindowClass[] = "ReliabilityReentryApplication";

std::string TwoCameras() {
    std::string text;
    for (int i = 0; i < 2; ++i)
        text += "[camera]\nserial = VX-REENTRY-" + std::to_string(i) + "\nfriendly = Camera " + std::to_string(i) +
                "\nframe_rate = 30\nresolution = 320x240\n";
    return text;
}

SourceSession* g_session = nullptr;

LRESULT CALLBACK ApplicationWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kCloseTheSource) {
        g_session->CloseSource();
        return 0;
    }
    if (message == kDisableAndClose) {
        g_session->Disable();
        g_session->CloseSource();
        InterlockedExchange(reinterpret_cast<volatile LONG*>(wParam), 1);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The user picks the first camera, but only after the application has
// closed the source behind the dialog's back.
class ChoiceAfterClose : public DialogWatcher {
public:
    explicit ChoiceAfterClose(HWND application) : m_hApplication(application) { Start(); }
    ~ChoiceAfterClose() override { Stop(); }

private:
    bool Wanted(HWND window) override { return GetDlgItem(window, IDC_CAMERA_LIST) != nullptr; }
    void Answer(HWND window) override {
        SendMessageA(m_hApplication, kCloseTheSource, 0, 0);
        LVITEMA row = {};
        row.stateMask = row.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(GetDlgItem(window, IDC_CAMERA_LIST), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&row));
        Press(window, IDOK);
    }

    HWND m_hApplication;
};

// The user reads the source's message box; meanwhile the application's own
// message (posted, so that the box's loop runs it) disables and closes the
// source. Only then is the box answered.
class CloseBehindTheBox : public DialogWatcher {
public:
    explicit CloseBehindTheBox(HWND application) : m_hApplication(application) { Start(); }
    ~CloseBehindTheBox() override { Stop(); }
    bool Closed() { return InterlockedCompareExchange(&m_bClosed, 0, 0) != 0; }

private:
    bool Wanted(HWND window) override { return GetDlgItem(window, kMessageTextId) != nullptr; }
    void Answer(HWND window) override {
        PostMessageA(m_hApplication, kDisableAndClose, reinterpret_cast<WPARAM>(&m_bClosed), 0);
        for (int wait = 0; wait < 500 && !Closed(); ++wait) Sleep(10);
        Press(window, IDOK);
    }

    HWND m_hApplication;
    volatile LONG m_bClosed = 0;
};

class Reentry : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(session.Load(&error, TwoCameras().c_str())) << error;
        g_session = &session;
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = ApplicationWindow;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kWindowClass;
        RegisterClassA(&windowClass);
        application = CreateWindowA(kWindowClass, "application", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                    nullptr, windowClass.hInstance, nullptr);
        ASSERT_NE(application, nullptr);
        ASSERT_EQ(session.OpenSource(), TWRC_SUCCESS);
    }
    void TearDown() override {
        session.Unload();
        if (application != nullptr) DestroyWindow(application);
        g_session = nullptr;
    }

    SourceSession session;
    HWND application = nullptr;
};

TEST_F(Reentry, ClosingTheSourceDuringTheCameraChoiceLeavesItClosedAndFree) {
    TW_UINT16 rc;
    {
        ChoiceAfterClose user(application);
        rc = session.Enable(true, application);
    }
    EXPECT_EQ(rc, TWRC_FAILURE) << "enabled a source that was closed meanwhile";
    EXPECT_EQ(session.Condition(), TWCC_SEQERROR);
    EXPECT_EQ(FindPreviewWindow(), nullptr);
    PumpFor(500);
    for (const char* serial : {"VX-REENTRY-0", "VX-REENTRY-1"}) EXPECT_FALSE(CameraOpenAnywhere(serial)) << serial;
    EXPECT_EQ(ProbeState(session), kStateLoaded);

    // The next application finds the source free and acquires.
    session.app.Id = 21;
    ASSERT_EQ(session.OpenSource(), TWRC_SUCCESS);
    session.simcam.setFault(-1, "enumerate_limit = 1");
    std::string why;
    EXPECT_TRUE(AcquireOnce(session, 320, 240, &why)) << why;
}

// Where the camera's "already open" box comes up: in the window's open
// timer, or inside a call of the application that opens the camera at once.
struct BoxPlace {
    const char* name;
    bool fromATriplet;
};

class ReentryInTheBox : public Reentry, public ::testing::WithParamInterface<BoxPlace> {};

TEST_P(ReentryInTheBox, ClosingTheSourceInsideTheCameraBoxLeavesNothingRunningOnTheWindow) {
    session.simcam.setFault(-1, "enumerate_limit = 1");
    session.simcam.setFault(0, "init_status = -18");
    {
        CloseBehindTheBox user(application);
        ASSERT_EQ(session.Enable(true, application), TWRC_SUCCESS);
        if (GetParam().fromATriplet) {
            TW_IMAGELAYOUT layout = {};
            EXPECT_EQ(session.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_FAILURE);
        }
        ASSERT_TRUE(PumpUntil([&] { return user.Closed(); }, 10000)) << "the box never came up";
        // Past the box's return and the timers a deleted window would have run.
        EXPECT_TRUE(PumpUntil([] { return FindPreviewWindow() == nullptr; }, 5000));
        PumpFor(300);
    }
    EXPECT_EQ(FindPreviewWindow(), nullptr);
    EXPECT_FALSE(CameraOpenAnywhere("VX-REENTRY-0"));
    EXPECT_EQ(ProbeState(session), kStateLoaded);

    session.app.Id = 21;
    ASSERT_EQ(session.OpenSource(), TWRC_SUCCESS);
    ClearFaults(session);
    session.simcam.setFault(-1, "enumerate_limit = 1");
    std::string why;
    EXPECT_TRUE(AcquireOnce(session, 320, 240, &why)) << why;
}

INSTANTIATE_TEST_SUITE_P(Places, ReentryInTheBox,
                         ::testing::Values(BoxPlace{"OpenTimer", false}, BoxPlace{"ImageLayout", true}),
                         [](const ::testing::TestParamInfo<BoxPlace>& info) { return info.param.name; });

}  // namespace
