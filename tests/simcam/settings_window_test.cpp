// The settings window, driven with the messages a user's clicks and keys
// produce, and the painting of frames into a window.
#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "simcam_fixture.h"
#include "window_driver.h"

namespace {

constexpr uint32_t kSourceMask = 0xFFFFFF7F;  // every page but the trigger page

// Gives each test a hidden owner window and a camera handle. The helpers store the handle they
// open in the fixture, and the frame helper and the tests go on to use it.
class WindowFixture : public SimCamFixture {
protected:
    // The base is set up first. If the owner cannot be made, the fatal assertion here keeps the
    // test body from running.
    void SetUp() override {
        SimCamFixture::SetUp();
        // Hidden unless a test needs it shown: under wine without a window
        // manager, hiding a shown window waits two seconds for the X server.
        owner = CreateWindowExA(0, "STATIC", "Owner", WS_OVERLAPPEDWINDOW, 50, 50, 500, 400, nullptr, nullptr, nullptr,
                                nullptr);
        ASSERT_NE(nullptr, owner);
    }
    void TearDown() override {
        SimCamFixture::TearDown();
        // The base is torn down while the owner still stands. A test may have destroyed the owner
        // itself, hence the check.
        if (IsWindow(owner)) DestroyWindow(owner);
        Pump();
    }

    // Opens the first camera and builds its settings window as the preview window does.
    HWND OpenWithSettings(uint32_t mask = kSourceMask) { return OpenWithSettingsOwnedBy(owner, mask); }
    // Overwrites the stored handle and finds the window by its title, so a test that calls this
    // twice has to close the first camera before, or two windows would share the title.
    HWND OpenWithSettingsOwnedBy(HWND settingsOwner, uint32_t mask = kSourceMask) {
        handle = OpenAndPlay();
        char title[] = "[Test camera A]Camera settings";
        EXPECT_EQ(0, CameraCreateSettingPage(handle, settingsOwner, title, nullptr, nullptr, mask));
        HWND window = FindWindowA(nullptr, title);
        // A fatal assertion cannot be used in a function that returns a value, so callers get null
        // on failure and have to check it themselves.
        EXPECT_NE(nullptr, window);
        return window;
    }

    // The next frame of `width` x `height`, within a second's frames.
    ProcessedFrame FrameOfSize(int width, int height) {
        ProcessedFrame frame;
        // Frames already under way may still have the old size, so up to 60 are taken until one
        // fits or fails. If none fits, the last one is returned, and the caller has to check its
        // size.
        for (int i = 0; i < 60; ++i) {
            frame = TakeProcessedFrame(handle, 2000, true);
            if (frame.status != 0 || (frame.head.width == width && frame.head.height == height)) break;
        }
        return frame;
    }

    HWND owner = nullptr;
    int handle = -1;
};

// A page mask and the tab names it should produce, in page order.
struct MaskCase {
    uint32_t mask;
    std::vector<std::string> tabs;
};

// The fixture is a gtest fixture already, so the parameter comes from the interface class;
// TestWithParam would add a second test base.
class SettingsPages : public WindowFixture, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(SettingsPages, WindowHasTheTitleTheOwnerAndThePagesOfTheMask) {
    HWND settings = OpenWithSettings(GetParam().mask);
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ(owner, GetWindow(settings, GW_OWNER));
    // Creation alone does not show the window; that takes a call to CameraShowSettingPage.
    EXPECT_FALSE(IsWindowVisible(settings));
    EXPECT_EQ(GetParam().tabs, TabNames(settings));
    // The log writes the window handle as the word hwnd, which keeps the line the same from run to
    // run. It also pins the camera handle to 1, the first one opened in the test.
    char logged[128];
    snprintf(logged, sizeof logged,
             "CameraCreateSettingPage(1, hwnd, \"[Test camera A]Camera settings\", null, null, 0x%08X) = 0",
             GetParam().mask);
    EXPECT_NE(std::string::npos, CallLog().find(logged)) << CallLog();
}

// Bit n of the mask stands for page n: 0x121 has bits 0, 5 and 8 set, which gives Exposure,
// Resolution and Overlay. Bits above 8 add no tab, as the first mask shows with its eight.
INSTANTIATE_TEST_SUITE_P(
    Masks, SettingsPages,
    ::testing::Values(
        MaskCase{kSourceMask, {"Exposure", "Color", "LUT", "Transform", "Video", "Resolution", "IO", "Overlay"}},
        MaskCase{0x1FF, {"Exposure", "Color", "LUT", "Transform", "Video", "Resolution", "IO", "Trigger", "Overlay"}},
        MaskCase{0x121, {"Exposure", "Resolution", "Overlay"}}, MaskCase{0, {}}));

using SettingsWindowTest = WindowFixture;

TEST_F(SettingsWindowTest, PagesAreSelectedAndShownByTheLibraryCalls) {
    // This camera has no settings window yet, so both calls must fail; it is closed again so that
    // the helper can open it.
    int early = OpenAndPlay();
    EXPECT_EQ(SIMCAM_STATUS_NO_SETTINGS, CameraSetActiveSettingSubPage(early, 5));
    EXPECT_EQ(SIMCAM_STATUS_NO_SETTINGS, CameraShowSettingPage(early, 1));
    CameraUnInit(early);
    HWND settings = OpenWithSettings();
    EXPECT_EQ(0, ShownPage(settings));
    // Neighbouring entries differ, so each call has to change the page. The last one, 6, is the
    // page that the refused calls below must leave in place.
    for (int page : {5, 1, 2, 3, 0, 4, 8, 6}) {
        EXPECT_EQ(0, CameraSetActiveSettingSubPage(handle, page)) << page;
        EXPECT_EQ(page, ShownPage(settings));
    }
    // Page 7 exists but is left out by the mask; 9 and -1 lie outside the range. All three get the
    // same status.
    EXPECT_EQ(SIMCAM_STATUS_INVALID_ARGUMENT, CameraSetActiveSettingSubPage(handle, 7));
    EXPECT_EQ(SIMCAM_STATUS_INVALID_ARGUMENT, CameraSetActiveSettingSubPage(handle, 9));
    EXPECT_EQ(SIMCAM_STATUS_INVALID_ARGUMENT, CameraSetActiveSettingSubPage(handle, -1));
    EXPECT_EQ(6, ShownPage(settings));
    EXPECT_EQ(0, CameraShowSettingPage(handle, 1));
    EXPECT_TRUE(IsWindowVisible(settings));
    // The close box hides the window; the library keeps it.
    SendMessageA(settings, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(settings));
    EXPECT_FALSE(IsWindowVisible(settings));
    EXPECT_EQ(0, CameraShowSettingPage(handle, 1));
    EXPECT_TRUE(IsWindowVisible(settings));
    EXPECT_EQ(0, CameraShowSettingPage(handle, 0));
    EXPECT_FALSE(IsWindowVisible(settings));
}

TEST_F(SettingsWindowTest, ClickedTabShowsItsPage) {
    HWND settings = OpenWithSettings();
    ASSERT_TRUE(ClickTab(settings, "Overlay"));
    // Tab position and page number part ways here: without the trigger page, Overlay is the eighth
    // tab, at index 7, yet its page is still 8.
    EXPECT_EQ(8, ShownPage(settings));
    ASSERT_TRUE(ClickTab(settings, "Resolution"));
    EXPECT_EQ(5, ShownPage(settings));
    EXPECT_FALSE(ClickTab(settings, "Trigger"));
}

TEST_F(SettingsWindowTest, ResolutionPageChangesTheFrameSize) {
    HWND settings = OpenWithSettings();
    ASSERT_TRUE(ClickTab(settings, "Resolution"));
    HWND list = GetDlgItem(SettingsPanel(settings, 5), kResolutionListId);
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(4, SendMessageA(list, LB_GETCOUNT, 0, 0));
    char text[64];
    // LB_GETTEXT copies without knowing the size of the buffer, so the buffer must be larger than
    // the entry; this one takes 29 of the 64 bytes with its terminator.
    SendMessageA(list, LB_GETTEXT, 3, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ("640 x 480 (region 400 x 300)", text);
    ASSERT_TRUE(ClickListItem(list, 1));
    ImageResolution resolution;
    ASSERT_EQ(0, CameraGetImageResolution(handle, &resolution));
    EXPECT_EQ(320, resolution.pairs[0].width);
    EXPECT_EQ(240, resolution.pairs[0].height);
    // The setting changes at once, but the next frames may still have the old size, so the test
    // waits for one that fits.
    ProcessedFrame frame = FrameOfSize(320, 240);
    ASSERT_EQ(0, frame.status);
    EXPECT_EQ(320, frame.head.width);
    EXPECT_TRUE(frame.reading.valid);
}

TEST_F(SettingsWindowTest, OverlayPageSwitchesTheCrossLine) {
    HWND settings = OpenWithSettings();
    ASSERT_TRUE(ClickTab(settings, "Overlay"));
    HWND check = GetDlgItem(SettingsPanel(settings, 8), kCrossLineCheckId);
    ASSERT_NE(nullptr, check);
    EXPECT_EQ(BST_CHECKED, SendMessageA(check, BM_GETCHECK, 0, 0));
    // The box starts checked and each click toggles it, so the first pass turns the line off and
    // the second turns it on again.
    for (bool expected : {false, true}) {
        SendMessageA(check, BM_CLICK, 0, 0);
        Pump();
        ProcessedFrame frame = TakeProcessedFrame(handle, 2000, true);
        ASSERT_EQ(0, frame.status);
        EXPECT_EQ(expected,
                  test_pattern::HasCrossLine(frame.bgr.data(), 640, 480, 1920, test_pattern::Layout::BgrBottomUp));
    }
}

TEST_F(SettingsWindowTest, ExposurePageChangesTheBrightness) {
    HWND settings = OpenWithSettings();
    ASSERT_TRUE(ClickTab(settings, "Exposure"));
    HWND slider = GetDlgItem(SettingsPanel(settings, 0), kExposureSliderId);
    ASSERT_NE(nullptr, slider);
    struct Step {
        WPARAM key;
        int white;
        const char* label;
    };
    // The steps build on one another: Home goes to the lowest value, Page Down adds 25, End goes
    // to the highest. White is 255 times the exposure, cut to a whole number and limited to 255:
    // 63.75 becomes 63, 127.5 becomes 127 and 510 becomes 255.
    for (Step step : {Step{VK_HOME, 63, "Exposure: 25 %"}, Step{VK_NEXT, 127, "Exposure: 50 %"},
                      Step{VK_END, 255, "Exposure: 200 %"}}) {
        SendMessageA(slider, WM_KEYDOWN, step.key, 0);
        // A slider moves on the key press and reports the end of the movement on the release, so
        // both are sent, as a real key would.
        SendMessageA(slider, WM_KEYUP, step.key, 0);
        Pump();
        char label[32] = {};
        GetWindowTextA(GetDlgItem(SettingsPanel(settings, 0), kExposureValueId), label, sizeof label);
        EXPECT_STREQ(step.label, label);
        // The frame after next was certainly painted at the new exposure.
        TakeProcessedFrame(handle);
        TakeProcessedFrame(handle);
        ProcessedFrame frame = TakeProcessedFrame(handle);
        ASSERT_EQ(0, frame.status);
        EXPECT_TRUE(frame.reading.valid);
        // The white cell is number 33 of the top row. It is sampled in its middle, away from edges
        // where processing could mix in a neighbour's colour.
        int cell = test_pattern::CellSize(640);
        test_pattern::Rgb white = test_pattern::ReadPixel(
            frame.bgr.data(), 480, 1920, test_pattern::Layout::BgrBottomUp, 33 * cell + cell / 2, cell / 2);
        EXPECT_EQ(step.white, white.g) << step.label;
    }
}

// Waits without dispatching any message of this thread, as a program does
// that only waits for frames.
template <typename Done>
bool WaitWithoutPumping(Done done, DWORD timeoutMs) {
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    DWORD start = GetTickCount();
    while (!done() && GetTickCount() - start < timeoutMs) Sleep(10);
    // Asks once more, so that a condition met during the last sleep still counts.
    return done();
}

// Whether `window` and every window inside it have nothing left to paint.
bool FullyPainted(HWND window) {
    // Only asks for the update region and leaves it as it is, so the check itself does not count
    // as painting.
    if (GetUpdateRect(window, nullptr, FALSE)) return false;
    // Children are judged by their own style bit. A page that is not shown is skipped with all it
    // contains, since it would get no painting and the wait would never end.
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if ((GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) && !FullyPainted(child)) return false;
    return true;
}

// A window of its own on a thread of its own, serving its messages until the window goes.
class OwnerThread {
public:
    // The window has to be created on the new thread, because a window's messages go to the thread
    // that made it. The constructor returns once the window exists or after 5 seconds, so a test
    // checks window() for null before using it.
    OwnerThread() {
        m_thread = std::thread([this] {
            HWND window = CreateWindowExA(0, "STATIC", "Other owner", WS_OVERLAPPEDWINDOW, 60, 60, 300, 200, nullptr,
                                          nullptr, nullptr, nullptr);
            m_window.store(window);
            // Closing the window posts no quit message. The loop ends because WM_CLOSE destroys
            // the window and IsWindow is asked before the next, otherwise endless, GetMessageA.
            MSG message;
            while (IsWindow(window) && GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
        });
        WaitWithoutPumping([&] { return m_window.load() != nullptr; }, 5000);
    }
    ~OwnerThread() {
        // The close must come before the join, which would otherwise wait for a loop that does not
        // end. If a test has closed the window already, the second message finds no window and
        // changes nothing.
        Close();
        m_thread.join();
    }
    HWND window() const { return m_window.load(); }
    // A thread cannot destroy another thread's window, so the request is posted and the window
    // goes some time after this returns.
    void Close() { PostMessageA(m_window.load(), WM_CLOSE, 0, 0); }

private:
    // Written by the window's thread and read by the test's, hence atomic; null until the window
    // exists.
    std::atomic<HWND> m_window{nullptr};
    std::thread m_thread;
};

// A program whose thread waits for frames and dispatches no messages: the
// window it made without an owner, or with an owner that another thread
// serves, is painted all the same.
TEST_F(SettingsWindowTest, ShownWindowPaintsWhileTheCallerPumpsNoMessages) {
    // Declared first so that the owner outlives the settings windows made below.
    OwnerThread other;
    ASSERT_NE(nullptr, other.window());
    for (HWND settingsOwner : {static_cast<HWND>(nullptr), other.window()}) {
        HWND settings = OpenWithSettingsOwnedBy(settingsOwner);
        ASSERT_NE(nullptr, settings);
        for (int page : {0, 5, 8}) {
            ASSERT_EQ(0, CameraSetActiveSettingSubPage(handle, page));
            ASSERT_EQ(0, CameraShowSettingPage(handle, 1));
            // This thread dispatches nothing while it waits, so the painting has to be done by
            // another thread.
            EXPECT_TRUE(WaitWithoutPumping([&] { return FullyPainted(settings); }, 5000)) << "page " << page;
            // Painted again when something asks for it.
            InvalidateRect(SettingsPanel(settings, page), nullptr, TRUE);
            EXPECT_TRUE(WaitWithoutPumping([&] { return FullyPainted(settings); }, 5000)) << "page " << page;
        }
        // Closing the camera inside the loop takes its window away before the next round looks for
        // one with the same title.
        EXPECT_EQ(0, CameraUnInit(handle));
        EXPECT_FALSE(IsWindow(settings));
    }
}

TEST_F(SettingsWindowTest, WindowGoesWithAnOwnerOfAnotherThread) {
    OwnerThread other;
    ASSERT_NE(nullptr, other.window());
    HWND settings = OpenWithSettingsOwnedBy(other.window());
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ(other.window(), GetWindow(settings, GW_OWNER));
    other.Close();
    // The owner is destroyed on its own thread after Close has returned, so the test has to wait
    // for the window to go.
    EXPECT_TRUE(WaitWithoutPumping([&] { return !IsWindow(settings); }, 5000));
    // The camera is still open; having lost its window, it answers as if none had been created.
    EXPECT_EQ(SIMCAM_STATUS_NO_SETTINGS, CameraSetActiveSettingSubPage(handle, 5));
}

// One key press on one slider: the page it is on, its control id and the key.
struct SliderStep {
    int page;
    int slider;
    WPARAM key;
};

// Slider moves made in order from the default levels, then the last slider's label and the white
// cell expected in the frames.
struct SensorCase {
    const char* name;
    std::vector<SliderStep> steps;
    const char* label;  // of the last slider moved
    test_pattern::Rgb white;
};

class SensorSliders : public WindowFixture, public ::testing::WithParamInterface<SensorCase> {};

TEST_P(SensorSliders, MovedSliderShowsInTheFrames) {
    HWND settings = OpenWithSettings();
    ASSERT_NE(nullptr, settings);
    HWND panel = nullptr;
    int labelId = 0;
    // The messages go straight to the sliders, so neither the window nor the page has to be shown.
    for (const SliderStep& step : GetParam().steps) {
        panel = SettingsPanel(settings, step.page);
        HWND slider = GetDlgItem(panel, step.slider);
        ASSERT_NE(nullptr, slider) << step.slider;
        SendMessageA(slider, WM_KEYDOWN, step.key, 0);
        SendMessageA(slider, WM_KEYUP, step.key, 0);
        // Relies on each value label having the id that follows its slider's.
        labelId = step.slider + 1;
    }
    char label[32] = {};
    GetWindowTextA(GetDlgItem(panel, labelId), label, sizeof label);
    EXPECT_STREQ(GetParam().label, label);
    const int cell = test_pattern::CellSize(640);
    auto whiteOf = [&](const ProcessedFrame& frame) {
        return test_pattern::ReadPixel(frame.bgr.data(), 480, 1920, test_pattern::Layout::BgrBottomUp,
                                       33 * cell + cell / 2, cell / 2);
    };
    // The product is cut to a whole number once, at the end: 255 x 0.25 x 1.5 is 95.6 and gives
    // 95, where cutting the exposed 63.75 to 63 first would give 94. Likewise 255 x 0.25 x 2 gives
    // 127, not 126.
    const test_pattern::Rgb expected = GetParam().white;
    test_pattern::Rgb white = {};
    DWORD start = GetTickCount();
    // Frames painted before the move may still arrive, so frames are taken until the colour fits
    // or 2 seconds have passed. The comparisons after the loop then report the last colour seen.
    do {
        ProcessedFrame frame = TakeProcessedFrame(handle);
        ASSERT_EQ(0, frame.status);
        white = whiteOf(frame);
    } while ((white.r != expected.r || white.g != expected.g || white.b != expected.b) &&
             GetTickCount() - start < 2000);
    EXPECT_EQ(expected.r, white.r);
    EXPECT_EQ(expected.g, white.g);
    EXPECT_EQ(expected.b, white.b);
}

// The white reference cell at 255 x exposure x gain x colour gain.
INSTANTIATE_TEST_SUITE_P(
    Steps, SensorSliders,
    ::testing::Values(
        SensorCase{"Gain", {{0, kExposureSliderId, VK_HOME}, {0, kGainSliderId, VK_NEXT}}, "Gain: 1.50 x", {95, 95, 95}},
        SensorCase{"FullGain", {{0, kExposureSliderId, VK_HOME}, {0, kGainSliderId, VK_END}}, "Gain: 4.00 x",
                   {255, 255, 255}},
        SensorCase{"Red", {{1, kRedGainSliderId, VK_HOME}}, "Red: 50 %", {127, 255, 255}},
        SensorCase{"Green", {{1, kGreenGainSliderId, VK_PRIOR}}, "Green: 75 %", {255, 191, 255}},
        SensorCase{"Blue", {{1, kBlueGainSliderId, VK_HOME}}, "Blue: 50 %", {255, 255, 127}},
        SensorCase{"ColourAndExposure", {{0, kExposureSliderId, VK_HOME}, {1, kRedGainSliderId, VK_END}}, "Red: 200 %",
                   {127, 63, 63}}),
    [](const ::testing::TestParamInfo<SensorCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsWindowTest, WindowGoesWithTheCameraOrItsOwner) {
    HWND settings = OpenWithSettings();
    EXPECT_EQ(0, CameraUnInit(handle));
    EXPECT_FALSE(IsWindow(settings));
    // The first camera is closed by now, so the handle and the title are free to be used again.
    settings = OpenWithSettings();
    DestroyWindow(owner);
    // The owner belongs to this thread, so DestroyWindow has finished when it returns and no wait
    // is needed.
    EXPECT_FALSE(IsWindow(settings));
    EXPECT_EQ(SIMCAM_STATUS_NO_SETTINGS, CameraSetActiveSettingSubPage(handle, 5));
}

TEST_F(SettingsWindowTest, SecondCreationReplacesTheWindow) {
    HWND first = OpenWithSettings();
    char title[] = "Second";
    ASSERT_EQ(0, CameraCreateSettingPage(handle, owner, title, nullptr, nullptr, kSourceMask));
    // A camera has one settings window at a time: creating another destroys the first, even under
    // a new title.
    EXPECT_FALSE(IsWindow(first));
    EXPECT_NE(nullptr, FindWindowA(nullptr, "Second"));
}

// 3 x 642 is not a multiple of 4: such frames are painted from a padded copy.
class Display : public WindowFixture, public ::testing::WithParamInterface<int> {};

TEST_P(Display, PaintsTheFrameScaledIntoTheWindow) {
    // At a width of 642 a row takes 1926 bytes, while the rows of a Windows bitmap are multiples
    // of 4 bytes, here 1928.
    std::string config = "[camera]\nserial = D\nframe_rate = 50\nresolution = " + std::to_string(GetParam()) + "x480\n";
    ASSERT_EQ(0, SimCam().configure(config.c_str()));
    // The result is read back from the window's own pixels, so this owner has to be on the screen.
    ShowWindow(owner, SW_SHOW);
    HWND display =
        CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 160, 120, owner, nullptr, nullptr, nullptr);
    // Lets the windows do their first painting now; done later, it could cover the frame.
    Pump();
    handle = OpenAndPlay();
    ASSERT_EQ(0, CameraDisplayInit(handle, display));
    ASSERT_EQ(0, CameraSetDisplaySize(handle, 160, 120));
    ProcessedFrame frame = TakeProcessedFrame(handle, 2000, true);
    ASSERT_EQ(0, frame.status);
    ASSERT_EQ(0, CameraDisplayRGB24(handle, frame.bgr.data(), &frame.head));
    // GDI may hold drawing calls back in a batch; flushing completes them before the pixels are
    // read.
    GdiFlush();
    HDC dc = GetDC(display);
    COLORREF marker = GetPixel(dc, 1, 1);    // the red cell in the top-left corner
    COLORREF bottom = GetPixel(dc, 1, 118);  // the green cell in the bottom-left corner
    COLORREF bit = GetPixel(dc, 5, 1);       // at a quarter of the size, a high bit of the number: black
    ReleaseDC(display, dc);
    EXPECT_EQ(RGB(255, 0, 0), marker);
    EXPECT_EQ(RGB(0, 255, 0), bottom);
    EXPECT_EQ(RGB(0, 0, 0), bit);
    EXPECT_EQ(SIMCAM_STATUS_INVALID_ARGUMENT, CameraDisplayInit(handle, nullptr));
}

INSTANTIATE_TEST_SUITE_P(Widths, Display, ::testing::Values(640, 642));

// A 640 x 480 frame in display areas of other proportions: the picture keeps
// 4:3, centred, with black bars beside or below it.
struct AreaCase {
    int width, height;      // the display area
    int x, y, shownHeight;  // where the picture lies in it
};

class DisplayProportions : public WindowFixture, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(DisplayProportions, FrameKeepsItsProportionsWithBars) {
    const AreaCase area = GetParam();
    // The outer size includes border and title bar, so 100 pixels are added each way to keep the
    // display area from being clipped.
    SetWindowPos(owner, nullptr, 0, 0, area.width + 100, area.height + 100, SWP_NOMOVE | SWP_NOZORDER);
    ShowWindow(owner, SW_SHOW);
    HWND display = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, area.width, area.height, owner,
                                   nullptr, nullptr, nullptr);
    Pump();
    handle = OpenAndPlay();
    ASSERT_EQ(0, CameraDisplayInit(handle, display));
    ASSERT_EQ(0, CameraSetDisplaySize(handle, area.width, area.height));
    ProcessedFrame frame = TakeProcessedFrame(handle, 2000, true);
    ASSERT_EQ(0, frame.status);
    // The expected positions hold for a 4:3 frame, so another size would make the checks below
    // meaningless.
    ASSERT_EQ(640, frame.head.width);
    ASSERT_EQ(0, CameraDisplayRGB24(handle, frame.bgr.data(), &frame.head));
    GdiFlush();
    HDC dc = GetDC(display);
    COLORREF marker = GetPixel(dc, area.x + 1, area.y + 1);  // the red cell in the picture's top-left corner
    COLORREF bottom = GetPixel(dc, area.x + 1, area.y + area.shownHeight - 2);  // the green cell
    // Halfway into the bar before the picture and the one after it.
    COLORREF before = GetPixel(dc, area.x > 0 ? area.x / 2 : 1, area.y > 0 ? area.y / 2 : 1);
    // Mirrors the first point: in the 320 x 120 area the picture covers columns 80 to 239, so the
    // bars are sampled at columns 40 and 279. Along a side without bars the offset is 0, which
    // gives the last row or column.
    COLORREF after = GetPixel(dc, area.width - 1 - area.x / 2, area.height - 1 - area.y / 2);
    ReleaseDC(display, dc);
    EXPECT_EQ(RGB(255, 0, 0), marker);
    EXPECT_EQ(RGB(0, 255, 0), bottom);
    EXPECT_EQ(RGB(0, 0, 0), before);
    EXPECT_EQ(RGB(0, 0, 0), after);
}

// The picture takes the largest 4:3 size that fits, and half the rest lies before it. In 320 x 120
// it is 160 wide, leaving 80 on each side; in 160 x 240 it is 120 high, leaving 60. In 531 x 365
// it is 486 wide, and half of the remaining 45 is cut to 22.
INSTANTIATE_TEST_SUITE_P(Areas, DisplayProportions,
                         ::testing::Values(AreaCase{320, 120, 80, 0, 120},    // wider: bars beside
                                           AreaCase{160, 240, 0, 60, 120},    // taller: bars below and above
                                           AreaCase{531, 365, 22, 0, 365}));  // the preview's area for 4:3


}  // namespace
