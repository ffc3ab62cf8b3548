// The preview window's panel under wine: the library's setting pages, the
// overlay option and its persistence, zoom and the minimum size.
#include <cstdio>
#include <string>

#include "preview_fixture.h"
#include "resources/resource_ids.h"

namespace {

using PreviewControls = PreviewFixture;

// Pairs a button's command id with the sub-page number the library must receive for it. The
// numbers do not follow the order of the buttons, and no button uses 7.
struct PageButton {
    int id;
    int page;
};

class SettingPage : public PreviewFixture, public ::testing::WithParamInterface<PageButton> {};

// The library's settings window is made at the first press, once.
TEST_P(SettingPage, ButtonShowsItsPageOfTheLibrarysSettingsWindow) {
    ShowPreview();
    // The expected texts below carry camera handle 1, which the window uses only once it has
    // completed the open.
    ASSERT_TRUE(WaitForStreaming());
    EXPECT_EQ(session.CameraCallCount("CameraCreateSettingPage"), 0) << "made before anyone asked";
    // The comparisons below take the whole returned text, so calls left from opening the camera
    // would make them fail.
    session.simcam.clearCallLog();
    // Sent directly, so that a button disabled in the template is reached too.
    Click(GetParam().id);
    char shown[96];
    // The page is chosen before the window is shown, and the order of the two lines checks that.
    // For the colour button the first line reads "CameraSetActiveSettingSubPage(1, 1) = 0".
    snprintf(shown, sizeof shown, "CameraSetActiveSettingSubPage(1, %d) = 0\nCameraShowSettingPage(1, 1) = 0\n",
             GetParam().page);
    const std::string made =
        "CameraCreateSettingPage(1, hwnd, \"[Vexelor VX-1280C]Camera settings\", null, null, 0xFFFFFF7F) = 0\n";
    EXPECT_EQ(session.CameraCalls(), made + shown);
    session.simcam.clearCallLog();
    Click(GetParam().id);
    // The second press must log only the selecting and showing calls, which proves that the window
    // made by the first press is used again.
    EXPECT_EQ(session.CameraCalls(), shown);
}

INSTANTIATE_TEST_SUITE_P(Buttons, SettingPage,
                         ::testing::Values(PageButton{IDC_PAGE_RESOLUTION, 5}, PageButton{IDC_PAGE_COLOR, 1},
                                           PageButton{IDC_PAGE_LUT, 2}, PageButton{IDC_PAGE_TRANSFORM, 3},
                                           PageButton{IDC_PAGE_EXPOSURE, 0}, PageButton{IDC_PAGE_VIDEO, 4},
                                           PageButton{IDC_PAGE_OVERLAY, 8}, PageButton{IDC_PAGE_IO, 6}));

TEST_F(PreviewControls, SettingsButtonsGoDisabledWhenTheLibraryCannotMakeItsSettingsWindow) {
    ShowPreview();
    ASSERT_TRUE(WaitForStreaming());
    // The fault is set only after streaming has begun, so the camera opens normally and just the
    // making of the settings window fails with -4.
    ASSERT_EQ(session.simcam.setFault(0, "settings_status = -4"), 0);
    session.simcam.clearCallLog();
    Click(IDC_PAGE_EXPOSURE);
    EXPECT_EQ(session.CameraCalls().find("CameraSetActiveSettingSubPage"), std::string::npos) << session.CameraCalls();
    // One failed press on a single button has to disable all eight, since they share the one
    // settings window. Capture does not depend on it and stays enabled.
    for (const int button : {IDC_PAGE_RESOLUTION, IDC_PAGE_COLOR, IDC_PAGE_LUT, IDC_PAGE_TRANSFORM, IDC_PAGE_EXPOSURE,
                             IDC_PAGE_VIDEO, IDC_PAGE_OVERLAY, IDC_PAGE_IO})
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(preview, button))) << "button " << button;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(preview, IDC_CAPTURE)));
}

TEST_F(PreviewControls, TriggerDoesNothingEvenWhenSentDirectly) {
    ShowPreview();
    ASSERT_TRUE(WaitForStreaming());
    // Both records are emptied here because opening and enabling may already have filled them; the
    // two checks below then speak for the click alone.
    session.simcam.clearCallLog();
    session.ClearNotifications();
    Click(IDC_TRIGGER);
    EXPECT_EQ(session.CameraCalls(), "");
    EXPECT_TRUE(session.Notifications().empty());
}

// Before the window has completed the camera's open (its thread may have
// opened the camera meanwhile): no settings window is made for it.
TEST_F(PreviewControls, APageBeforeTheCameraIsOpenGoesToTheLibraryWithoutHandle) {
    ShowPreview();
    // No wait comes before this click: without messages being run, the window still holds -1 as
    // its camera handle.
    Click(IDC_PAGE_EXPOSURE);
    const std::string calls = session.CameraCalls();
    // The searched text stops after the equals sign, so the test accepts whatever status the
    // library returns for handle -1.
    EXPECT_NE(calls.find("CameraSetActiveSettingSubPage(-1, 0) = "), std::string::npos) << calls;
    EXPECT_EQ(calls.find("CameraCreateSettingPage"), std::string::npos) << calls;
}

TEST_F(PreviewControls, TheWindowCannotBeMadeSmallerThanItStarted) {
    ShowPreview();
    const SIZE initial = ClientSize(preview);
    MINMAXINFO info = {};
    SendMessageA(preview, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, initial.cx);
    // The minimum for the whole window is derived from the starting client area: the same width,
    // and 35 pixels more in height. A client area of 800 by 600 would give a minimum of 800 by
    // 635.
    EXPECT_EQ(info.ptMinTrackSize.y, initial.cy + 35);
    // A request for 100 by 100 lies below the minimum, so the window must end exactly at it.
    // SWP_NOMOVE makes the two zero coordinates meaningless.
    SetWindowPos(preview, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(WindowSize(preview).cx, initial.cx);
    EXPECT_EQ(WindowSize(preview).cy, initial.cy + 35);
}

TEST_F(PreviewControls, ResizingLaysTheDisplayOutBesideThePanelAboveTheStatusBar) {
    ShowPreview();
    ASSERT_TRUE(WaitForStreaming());
    HWND display = GetDlgItem(preview, IDC_DISPLAY);
    RECT area = {};
    GetWindowRect(display, &area);
    // Converts the rectangle's two corners from screen coordinates to the preview's client
    // coordinates. After this, area.left is the width taken by the panel to the left of the
    // display.
    MapWindowPoints(nullptr, preview, reinterpret_cast<POINT*>(&area), 2);
    const SIZE window = WindowSize(preview);
    SetWindowPos(preview, nullptr, 0, 0, window.cx + 200, window.cy + 100, SWP_NOMOVE | SWP_NOZORDER);
    const SIZE client = ClientSize(preview);
    // The display must reach from the panel's edge to the right border and leave 25 pixels at the
    // bottom for the status bar. The library has to be told the same size, or it would go on
    // drawing for the old one.
    EXPECT_EQ(ClientSize(display).cx, client.cx - area.left);
    EXPECT_EQ(ClientSize(display).cy, client.cy - 25);
    char expected[64];
    snprintf(expected, sizeof expected, "CameraSetDisplaySize(1, %ld, %ld) = 0", client.cx - area.left, client.cy - 25);
    EXPECT_NE(session.CameraCalls().find(expected), std::string::npos) << session.CameraCalls();
}

class PreviewZoom : public PreviewFixture {
protected:
    const char* Cameras() override {
        text = SmallCamera(kFrameWidth, kFrameHeight, 10);
        return text.c_str();
    }
    static constexpr int kFrameWidth = 640;
    static constexpr int kFrameHeight = 480;
    // Holds the description for as long as the fixture lives, because Cameras() returns a pointer
    // into it; a local string would leave that pointer dangling.
    std::string text;
};

TEST_F(PreviewZoom, ZoomBeforeTheFirstFrameDoesNothing) {
    ShowPreview();
    const SIZE before = WindowSize(preview);
    // The clicks follow ShowPreview directly, with no messages run between, so the window has not
    // yet handled a frame whose size zooming could use.
    Click(IDC_ZOOM_IN);
    Click(IDC_ZOOM_OUT);
    EXPECT_EQ(WindowSize(preview).cx, before.cx);
    EXPECT_EQ(WindowSize(preview).cy, before.cy);
}

TEST_F(PreviewZoom, ZoomInDoublesTheDisplayRatioUpToTwo) {
    ShowPreview();
    ASSERT_TRUE(WaitForStreaming());
    HWND display = GetDlgItem(preview, IDC_DISPLAY);
    RECT area = {};
    GetWindowRect(display, &area);
    MapWindowPoints(nullptr, preview, reinterpret_cast<POINT*>(&area), 2);
    const float ratio = static_cast<float>(ClientSize(display).cx) / kFrameWidth;
    // Below 1, the doubled ratio stays under the limit of two, so the size expected after the
    // click is a plain doubling.
    ASSERT_LT(ratio, 1.0f);
    RECT before = {};
    GetWindowRect(preview, &before);

    Click(IDC_ZOOM_IN);
    const float zoomed = 2 * ratio;
    RECT after = {};
    GetWindowRect(preview, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    // With a display 480 pixels wide the ratio is 0.75 and the zoomed ratio 1.5: the window
    // becomes area.left + 960 wide and 720 + 45 = 765 high. The casts cut fractions off rather
    // than rounding.
    EXPECT_EQ(after.right - after.left, area.left + static_cast<int>(kFrameWidth * zoomed));
    EXPECT_EQ(after.bottom - after.top, static_cast<int>(zoomed * kFrameHeight) + 45);
    // The display follows the new client area.
    EXPECT_EQ(ClientSize(display).cx, ClientSize(preview).cx - area.left);
}

TEST_F(PreviewControls, IgnoreOverlayIsSavedAndReadByTheNextWindow) {
    const std::string key = "Software\\Vexelor\\Pelmora\\Settings";
    // Removes what an earlier run may have stored, so that the first window shows the default. The
    // result is ignored because the value may not exist.
    RegDeleteKeyValueA(HKEY_CURRENT_USER, key.c_str(), "IgnoreOverlayOnSnap");
    ShowPreview();
    HWND box = GetDlgItem(preview, IDC_IGNORE_OVERLAY);
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED) << "no stored value reads as TRUE";
    SendMessageA(box, BM_CLICK, 0, 0);
    // The registry is read only after the window has been closed, so the test does not require the
    // option to be written at the click itself.
    ASSERT_EQ(session.Disable(), TWRC_SUCCESS);

    char stored[16] = "";
    DWORD size = sizeof stored;
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, key.c_str(), "IgnoreOverlayOnSnap", RRF_RT_REG_SZ, nullptr, stored,
                           &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(stored, "FALSE");

    ShowPreview();
    // The second enable makes a new window, so the old checkbox handle must not be used again.
    box = GetDlgItem(preview, IDC_IGNORE_OVERLAY);
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SendMessageA(box, BM_CLICK, 0, 0);
    ASSERT_EQ(session.Disable(), TWRC_SUCCESS);
    // The first read replaced size with the number of bytes copied, 6 for "FALSE" and its
    // terminator, so the full capacity is set again.
    size = sizeof stored;
    RegGetValueA(HKEY_CURRENT_USER, key.c_str(), "IgnoreOverlayOnSnap", RRF_RT_REG_SZ, nullptr, stored, &size);
    EXPECT_STREQ(stored, "TRUE");
}

}  // namespace
