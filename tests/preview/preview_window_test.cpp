// The preview window under wine: opening the camera, live frames and the
// status line, the close sequence and the capture command.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "camera/camera_records.h"
#include "dialog_watchers.h"
#include "preview_fixture.h"
#include "tests/support/wait_until.h"
#include "resources/resource_ids.h"

namespace {

using Names = std::vector<std::string>;

using PreviewWindow = PreviewFixture;

TEST_F(PreviewWindow, OpensTheCameraInTheLibrarysOrderAndClosesItOnDisable) {
    ShowPreview();
    char caption[128] = "";
    GetWindowTextA(preview, caption, sizeof caption);
    EXPECT_STREQ(caption, kDefaultCameraName);
    EXPECT_EQ(StatusText(preview), "Initialize device....");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(preview, IDC_CAPTURE)));
    ASSERT_TRUE(WaitForStreaming());
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(preview, IDC_CAPTURE)));

    const SIZE display = ClientSize(GetDlgItem(preview, IDC_DISPLAY));
    const std::string log = session.CameraCalls();
    char displaySize[64];
    snprintf(displaySize, sizeof displaySize, "CameraSetDisplaySize(1, %ld, %ld) = 0", display.cx, display.cy);
    EXPECT_NE(log.find(displaySize), std::string::npos) << log;
    EXPECT_NE(log.find("CameraSetTriggerMode(1, 0) = 0"), std::string::npos) << log;

    // The library's settings window waits for the first settings button.
    EXPECT_EQ(session.CameraCallNames(), (Names{"CameraEnumerateDevice", "CameraInit", "CameraGetCapability",
                                                "CameraDisplayInit", "CameraSetDisplaySize", "CameraSetTriggerMode",
                                                "CameraGetImageResolution", "CameraPlay"}));

    ASSERT_EQ(session.Disable(), TWRC_SUCCESS);
    // The log keeps the newest calls only; the frame loop's may have pushed the open out.
    const Names calls = session.CameraCallNames();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(Names(calls.end() - 2, calls.end()), (Names{"CameraStop", "CameraUnInit"}));
    // The loop was told to end before the camera stopped: it does not go on
    // asking a stopped camera, which answers at once, for frames.
    const Names withFrames = session.CameraCallNames(true);
    const auto stop = std::find(withFrames.rbegin(), withFrames.rend(), "CameraStop");
    ASSERT_NE(stop, withFrames.rend());
    EXPECT_LE(std::count(withFrames.rbegin(), stop, "CameraGetImageBuffer"), 1);
    EXPECT_EQ(session.CameraCallCount("CameraStop"), 1);
    EXPECT_EQ(session.CameraCallCount("CameraUnInit"), 1);
    EXPECT_NE(session.CameraCalls().find("CameraUnInit(1) = 0"), std::string::npos);
    // Disabled by the application: the close sequence asks it nothing.
    EXPECT_EQ(session.NotificationCount(MSG_CLOSEDSREQ), 0);
    EXPECT_EQ(FindPreviewWindow(), nullptr);
}

TEST_F(PreviewWindow, EveryFrameIsFetchedProcessedPaintedAndHandedBack) {
    for (const bool leaveOverlayOut : {false, true}) {
        SCOPED_TRACE(leaveOverlayOut ? "overlay left out of images" : "overlay in images");
        const char* value = leaveOverlayOut ? "TRUE" : "FALSE";
        ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, "Software\\Vexelor\\Pelmora\\Settings", "IgnoreOverlayOnSnap",
                                  REG_SZ, value, static_cast<DWORD>(strlen(value))),
                  ERROR_SUCCESS);
        session.simcam.clearCallLog();
        ShowPreview();
        ASSERT_TRUE(WaitForStreaming());
        ASSERT_EQ(session.Disable(), TWRC_SUCCESS);
        const int fetched = session.CameraCallCount("CameraImageProcess");
        EXPECT_GT(fetched, 1);
        // Each frame is painted with its overlay; the frame the close ends
        // may go unpainted, and with the overlay left out of the images the
        // preview paints each frame once the next has been published.
        const int painted = session.CameraCallCount("CameraDisplayRGB24");
        EXPECT_EQ(session.CameraCallCount("CameraImageOverlay"), painted);
        EXPECT_LE(painted, leaveOverlayOut ? fetched - 1 : fetched);
        EXPECT_GE(painted, leaveOverlayOut ? fetched - 2 : fetched - 1);
        EXPECT_EQ(session.CameraCallCount("CameraReleaseImageBuffer"), fetched);
    }
    // No call of the frame loop failed.
    const std::string frames = session.CameraCalls(true);
    for (const char* name : {"CameraImageProcess(", "CameraImageOverlay(", "CameraDisplayRGB24(", "CameraReleaseImageBuffer("})
        for (size_t at = frames.find(name); at != std::string::npos; at = frames.find(name, at + 1))
            EXPECT_EQ(frames.substr(frames.find(" = ", at), 4), " = 0") << frames.substr(at, 80);
}

class PreviewRates : public PreviewFixture {
protected:
    const char* Cameras() override {
        text = SmallCamera(320, 240, kRate);
        return text.c_str();
    }
    static constexpr int kRate = 20;
    std::string text;
};

using PfnGetFrameStatistic = int(__stdcall*)(int handle, FrameStatistic* statistic);

// Frames the one open camera (handle 1 after the session's reset) has made so far.
int FramesProduced() {
    static const auto statistic = reinterpret_cast<PfnGetFrameStatistic>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("VXCAMSDK.dll"), "CameraGetFrameStatistic")));
    FrameStatistic counters = {};
    return statistic != nullptr && statistic(1, &counters) == 0 ? counters.total : -1;
}

TEST_F(PreviewRates, StatusLineShowsTheFrameSizeAndRatesNearTheCamerasRate) {
    ShowPreview();
    ASSERT_TRUE(WaitForStreaming());
    // The first tick measures from tick count 0: both rates start near 0.
    ASSERT_TRUE(WaitForStatusTicks(2));
    // The camera's own rate over the interval of the next tick, measured
    // here, for a machine so busy that the camera itself falls behind.
    const int producedBefore = FramesProduced();
    const LARGE_INTEGER start = PerformanceCounterNow();
    ASSERT_TRUE(WaitForStatusTicks(1));
    const double measuredFps = (FramesProduced() - producedBefore) * 1000.0 / MillisecondsSince(start);
    ASSERT_GE(producedBefore, 0);
    const StatusLine line = Status();
    EXPECT_EQ(line.width, 320);
    EXPECT_EQ(line.height, 240);
    EXPECT_GT(line.captureFps, 0.6f * measuredFps) << measuredFps;
    EXPECT_LT(line.captureFps, 1.3f * kRate);
    EXPECT_GT(line.displayFps, 0.5f * measuredFps) << measuredFps;
    EXPECT_LE(line.displayFps, line.captureFps + 2.0f);

    // The exact text of the format, as the numbers print back.
    char expected[256];
    snprintf(expected, sizeof expected, "| Resolution:%d*%d | Display:%4.2f FPS | Capture:%4.2f FPS | Scale:%2.2f%% |",
             line.width, line.height, line.displayFps, line.captureFps, line.scale);
    EXPECT_EQ(StatusText(preview), expected);
}

class PreviewScale : public PreviewFixture {
protected:
    const char* Cameras() override {
        text = SmallCamera(kFrameWidth, kFrameHeight, 5);
        return text.c_str();
    }
    // Resizes the window so that the display area is `width` × `height`.
    void SizeDisplay(int width, int height) {
        HWND display = GetDlgItem(preview, IDC_DISPLAY);
        RECT area = {};
        GetWindowRect(display, &area);
        MapWindowPoints(nullptr, preview, reinterpret_cast<POINT*>(&area), 2);
        const SIZE window = WindowSize(preview);
        const SIZE client = ClientSize(preview);
        SetWindowPos(preview, nullptr, 0, 0, window.cx - client.cx + area.left + width,
                     window.cy - client.cy + height + 25, SWP_NOMOVE | SWP_NOZORDER);
    }
    static constexpr int kFrameWidth = 1600;
    static constexpr int kFrameHeight = 1200;
    std::string text;
};

TEST_F(PreviewScale, HalfTheFrameInBothDirectionsReadsAQuarter) {
    ShowPreview();
    ASSERT_TRUE(WaitForStreaming());
    SizeDisplay(kFrameWidth / 2, kFrameHeight / 2);
    ASSERT_EQ(ClientSize(GetDlgItem(preview, IDC_DISPLAY)).cx, kFrameWidth / 2);
    ASSERT_EQ(ClientSize(GetDlgItem(preview, IDC_DISPLAY)).cy, kFrameHeight / 2);
    ASSERT_TRUE(WaitForStatusTicks(1));
    EXPECT_NE(StatusText(preview).find("| Scale:25.00% |"), std::string::npos) << StatusText(preview);
}

class ZeroDisplay : public PreviewScale, public ::testing::WithParamInterface<SIZE> {};

TEST_P(ZeroDisplay, ReadsTheWholeFrame) {
    ShowPreview();
    ASSERT_TRUE(WaitForStreaming());
    SetWindowPos(GetDlgItem(preview, IDC_DISPLAY), nullptr, 0, 0, GetParam().cx, GetParam().cy,
                 SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(WaitForStatusTicks(1));
    EXPECT_NE(StatusText(preview).find("| Scale:100.00% |"), std::string::npos) << StatusText(preview);
}

INSTANTIATE_TEST_SUITE_P(Sides, ZeroDisplay, ::testing::Values(SIZE{0, 300}, SIZE{300, 0}));

// Counts the paints of the whole dialog: what invalidating all of it causes.
class WholePaintCounter {
public:
    explicit WholePaintCounter(HWND dialog) : m_hDialog(dialog) {
        s_pCounter = this;
        m_pfnPrevious = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WholePaintCounter::Proc)));
    }
    ~WholePaintCounter() {
        SetWindowLongPtrW(m_hDialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnPrevious));
        s_pCounter = nullptr;
    }
    int count = 0;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        WholePaintCounter* self = s_pCounter;
        if (message == WM_PAINT) {
            RECT update = {};
            RECT client = {};
            GetUpdateRect(window, &update, FALSE);
            GetClientRect(window, &client);
            if (EqualRect(&update, &client)) ++self->count;
        }
        return CallWindowProcW(self->m_pfnPrevious, window, message, wParam, lParam);
    }
    static WholePaintCounter* s_pCounter;
    HWND m_hDialog;
    WNDPROC m_pfnPrevious;
};
WholePaintCounter* WholePaintCounter::s_pCounter = nullptr;

class PreviewFrameSize : public PreviewFixture {
protected:
    const char* Cameras() override {
        text = SmallCamera(640, 480, 20);
        return text.c_str();
    }
    std::string text;
};

TEST_F(PreviewFrameSize, AChangeOfFrameSizeRepaintsTheWholeDialogOnce) {
    ShowPreview();
    ASSERT_TRUE(WaitForStreaming());
    // Once frames are drawn, the window's own first paint is behind it.
    ASSERT_TRUE(FramesDrawn(3));
    WholePaintCounter paints(preview);
    // A whole repaint that should not come: twenty frames give it the time to show.
    ASSERT_TRUE(FramesDrawn(20));
    EXPECT_EQ(paints.count, 0) << "frames of the same size";

    // Smaller frames than the camera's largest, as another resolution gives.
    ASSERT_EQ(session.simcam.setFault(0, "oversize = 320x240"), 0);
    ASSERT_TRUE(PumpUntil([&] { return StatusText(preview).rfind("| Resolution:320*240 |", 0) == 0; }, 5000));
    ASSERT_TRUE(PumpUntil([&] { return paints.count >= 1; }, 5000)) << "no repaint for the new size";
    // A second repaint that should not come.
    ASSERT_TRUE(FramesDrawn(20));
    EXPECT_EQ(paints.count, 1);
}

class OversizeFrames : public PreviewFixture {
protected:
    const char* Cameras() override {
        text = SmallCamera(320, 240, 20, "largest = 320x240\nresolution = 640x480\n");
        return text.c_str();
    }
    std::string text;
};

TEST_F(OversizeFrames, AFrameBeyondTheAdvertisedLargestIsHandedBackUnprocessed) {
    ShowPreview();
    ASSERT_TRUE(WaitForStreaming());
    const int fetchedBeforeFault = session.CameraCallCount("CameraReleaseImageBuffer");
    ASSERT_EQ(session.simcam.setFault(0, "oversize = 640x480"), 0);
    // A frame already fetched may still be of the old size: two more have passed once it is done.
    ASSERT_TRUE(PumpUntil([&] { return session.CameraCallCount("CameraReleaseImageBuffer") >= fetchedBeforeFault + 2; },
                          5000));
    const int processed = session.CameraCallCount("CameraImageProcess");
    const int fetched = session.CameraCallCount("CameraReleaseImageBuffer");
    EXPECT_TRUE(PumpUntil([&] { return session.CameraCallCount("CameraReleaseImageBuffer") > fetched + 5; }, 5000));
    EXPECT_EQ(session.CameraCallCount("CameraImageProcess"), processed);
    ASSERT_TRUE(WaitForStatusTicks(1));
    EXPECT_EQ(Status().width, 320) << "the size of the last frame that fitted";

    ASSERT_EQ(session.simcam.setFault(0, "oversize = off"), 0);
    EXPECT_TRUE(PumpUntil([&] { return session.CameraCallCount("CameraImageProcess") > processed; }, 3000));
}

TEST_F(PreviewRates, ASecondWindowCountsItsDisplayedFramesFromZero) {
    ShowPreview();
    ASSERT_TRUE(WaitForStreaming());
    ASSERT_TRUE(WaitForStatusTicks(2));
    ASSERT_EQ(session.Disable(), TWRC_SUCCESS);
    ShowPreview();
    ASSERT_TRUE(WaitForStreaming());
    // The first tick measures from tick count 0, over the whole uptime: close to 0, never below.
    EXPECT_EQ(StatusText(preview).find("Display:-"), std::string::npos) << StatusText(preview);
    EXPECT_GE(Status().displayFps, 0.0f);
}

// The camera opens while the window is built; a close before the window has
// run to complete the open closes the camera without ever starting it.
TEST_F(PreviewWindow, ClosingBeforeTheWindowCompletesTheOpenOnlyClosesTheCameraAndAsksNothing) {
    session.ClearNotifications();
    ShowPreview();
    ASSERT_EQ(session.Disable(), TWRC_SUCCESS);
    const Names opened{"CameraEnumerateDevice", "CameraInit", "CameraGetCapability", "CameraUnInit"};
    EXPECT_EQ(session.CameraCallNames(true), opened);
    EXPECT_EQ(session.NotificationCount(MSG_CLOSEDSREQ), 0);
    // A late camera call that should not come: the loop runs on a while to let it show.
    PumpFor(200);
    EXPECT_EQ(session.CameraCallNames(true), opened);
}

// The close box runs the close twice (WM_CLOSE, whose default processing
// issues the cancel command too), and Escape may follow: the camera closes
// once and the application is asked once.
TEST_F(PreviewWindow, RepeatedClosesCloseTheCameraOnceAndAskOnce) {
    ShowPreview();
    ASSERT_TRUE(WaitForStreaming());
    session.ClearNotifications();
    PostMessageA(preview, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return session.NotificationCount(MSG_CLOSEDSREQ) >= 1; }, 5000));
    EXPECT_FALSE(IsWindowVisible(preview));
    SendMessageA(preview, WM_COMMAND, IDCANCEL, 0);  // Escape
    // Nothing more may arrive: the loop runs on a while to let a second request show.
    PumpFor(200);
    EXPECT_EQ(session.NotificationCount(MSG_CLOSEDSREQ), 1);
    ASSERT_EQ(session.Disable(), TWRC_SUCCESS);
    EXPECT_EQ(session.CameraCallCount("CameraStop"), 1);
    EXPECT_EQ(session.CameraCallCount("CameraUnInit"), 1);
    EXPECT_EQ(session.CameraCallCount("CameraPlay"), 1);

    // Nothing is left open: the camera opens again for the next enable.
    session.simcam.clearCallLog();
    ShowPreview();
    ASSERT_TRUE(WaitForStreaming());
    EXPECT_NE(session.CameraCalls().find("CameraInit(") , std::string::npos);
    EXPECT_EQ(session.CameraCalls().find("= -18"), std::string::npos) << session.CameraCalls();
}

struct OpenFailure {
    const char* fault;
    const char* message;
};

class PreviewOpenFailure : public PreviewFixture, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(PreviewOpenFailure, IsShownOverTheWindowAndClosesIt) {
    ASSERT_EQ(session.simcam.setFault(0, GetParam().fault), 0);
    ShowPreview();
    session.ClearNotifications();
    MessageBoxes boxes(preview);
    ASSERT_TRUE(PumpUntil([&] { return session.NotificationCount(MSG_CLOSEDSREQ) > 0; }, 8000));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], GetParam().message);
    EXPECT_FALSE(IsWindowVisible(preview));
    ASSERT_EQ(session.Disable(), TWRC_SUCCESS);
    const Names calls = session.CameraCallNames(true);
    EXPECT_EQ(calls, (Names{"CameraEnumerateDevice", "CameraInit"}));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, PreviewOpenFailure,
    ::testing::Values(OpenFailure{"init_status = -18", "Vexelor VX-1280C is already Opened!"},
                      OpenFailure{"init_status = -7", "Camera Vexelor VX-1280C initialize failed! Error Code:-7"}));

TEST_F(PreviewWindow, CaptureAndEnterTellTheApplicationATransferIsReady) {
    ShowPreview();
    session.ClearNotifications();
    SendMessageA(preview, WM_COMMAND, IDOK, 0);  // Enter, before the camera is open
    EXPECT_EQ(session.NotificationCount(MSG_XFERREADY), 1);
    ASSERT_TRUE(WaitForStreaming());
    const ManagerNotification call = session.Notifications().back();
    EXPECT_EQ(call.originId, 11u);
    EXPECT_EQ(call.destinationId, 7u);
    EXPECT_EQ(call.dg, DG_CONTROL);
    EXPECT_EQ(call.dat, DAT_NULL);
    EXPECT_TRUE(call.dataIsNull);
    // State 6: a pending transfer can be reset, which leaves state 5.
    TW_PENDINGXFERS pending = {};
    EXPECT_EQ(session.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
    EXPECT_TRUE(IsWindowVisible(preview));
    Click(IDC_CAPTURE);
    EXPECT_EQ(session.NotificationCount(MSG_XFERREADY), 2);
}

// While a transfer is pending (state 6) or running (state 7), Capture and
// Enter announce nothing more and leave the state alone: the application's
// next triplets of that transfer still find it where they expect.
TEST_F(PreviewWindow, CaptureAnnouncesOnlyFromStateFiveAndOnce) {
    ShowPreview();
    ASSERT_TRUE(WaitForStreaming());
    session.ClearNotifications();
    Click(IDC_CAPTURE);
    Click(IDC_CAPTURE);
    for (int i = 0; i < 200; ++i) SendMessageA(preview, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(session.NotificationCount(MSG_XFERREADY), 1);
    TW_IMAGEINFO info = {};
    ASSERT_EQ(session.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);

    TW_MEMREF bitmap = nullptr;
    ASSERT_EQ(session.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_XFERDONE);
    Click(IDC_CAPTURE);  // state 7
    SendMessageA(preview, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(session.NotificationCount(MSG_XFERREADY), 1);
    TW_PENDINGXFERS pending = {};
    EXPECT_EQ(session.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    GlobalFree(static_cast<HGLOBAL>(bitmap));
    // Back in state 5 the next Capture announces again, once.
    Click(IDC_CAPTURE);
    Click(IDC_CAPTURE);
    EXPECT_EQ(session.NotificationCount(MSG_XFERREADY), 2);
    EXPECT_EQ(session.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
}

// A parent handle that is no window, made up or of a window already
// destroyed, keeps neither the preview from existing nor its announcement:
// the window is made without that parent.
TEST_F(PreviewWindow, AParentThatIsNoWindowStillGivesAWorkingPreview) {
    HWND destroyed = CreateWindowExA(0, "STATIC", "gone", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(destroyed, nullptr);
    ASSERT_TRUE(DestroyWindow(destroyed));
    const HWND madeUp = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF1234));
    for (HWND parent : {destroyed, madeUp}) {
        SCOPED_TRACE(parent == destroyed ? "destroyed window" : "made-up handle");
        // Without the interface: announced at once, and the image can be had.
        session.ClearNotifications();
        ASSERT_EQ(session.Enable(false, parent), TWRC_SUCCESS);
        EXPECT_EQ(session.NotificationCount(MSG_XFERREADY), 1);
        TW_IMAGEINFO info = {};
        EXPECT_EQ(session.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
        ASSERT_EQ(session.Disable(), TWRC_SUCCESS);
        // With the interface: the preview shows and Capture announces.
        ASSERT_EQ(session.Enable(true, parent), TWRC_SUCCESS);
        preview = FindPreviewWindow();
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(IsWindowVisible(preview));
        EXPECT_EQ(GetParent(preview), nullptr);
        ASSERT_TRUE(WaitForStreaming());
        session.ClearNotifications();
        Click(IDC_CAPTURE);
        EXPECT_EQ(session.NotificationCount(MSG_XFERREADY), 1);
        ASSERT_EQ(session.Disable(), TWRC_SUCCESS);
    }
}

}  // namespace
