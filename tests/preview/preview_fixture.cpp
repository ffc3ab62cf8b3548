/*
 * Carries out the steps the preview tests share: opening the source, showing the window, pressing
 * its buttons and waiting for progress. SetUp must succeed before ShowPreview, which stores the
 * window handle the other helpers use. The waits run messages while watching the status text or
 * the library's call counts, and return false on timeout.
 */
#include "preview_fixture.h"

#include <cstdio>
#include <cstring>

std::string SmallCamera(int width, int height, int frameRate, const char* extra) {
    char text[512];
    snprintf(text, sizeof text,
             "[camera]\nserial = VX-TEST-1\nseries = VX\nproduct = VX-T\nfriendly = %s\nframe_rate = %d\n"
             "resolution = %dx%d\n%s",
             kDefaultCameraName, frameRate, width, height, extra);
    return text;
}

// Succeeds only when all five numbers are read; "Initialize device...." matches none.
bool ParseStatusLine(const std::string& text, StatusLine* line) {
    return sscanf(text.c_str(), "| Resolution:%d*%d | Display:%f FPS | Capture:%f FPS | Scale:%f%% |", &line->width,
                  &line->height, &line->displayFps, &line->captureFps, &line->scale) == 5;
}

void PreviewFixture::SetUp() {
    std::string error;
    ASSERT_TRUE(session.Load(&error, Cameras())) << error;
    ASSERT_EQ(session.OpenSource(), TWRC_SUCCESS);
}

void PreviewFixture::ShowPreview() {
    ASSERT_EQ(session.Enable(true), TWRC_SUCCESS);
    preview = FindPreviewWindow();
    ASSERT_NE(preview, nullptr);
}

bool PreviewFixture::WaitForStreaming(DWORD timeoutMs) {
    return PumpUntil([this] { return StatusText(preview).rfind("| Resolution:", 0) == 0; }, timeoutMs);
}

// The status bar is written once a second; a tick is seen as a new text or,
// when the numbers repeat, as another statistics call to the library.
bool PreviewFixture::WaitForStatusTicks(int count) {
    // Counts from the calls already logged, so clearing the log during the wait would delay
    // success. Two ticks get 5000 ms.
    const int target = session.CameraCallCount("CameraGetFrameStatistic") + count;
    return PumpUntil([&] { return session.CameraCallCount("CameraGetFrameStatistic") >= target; },
                     1500 * static_cast<DWORD>(count) + 2000);
}

bool PreviewFixture::FramesDrawn(int count) {
    const int target = session.CameraCallCount("CameraDisplayRGB24") + count;
    return PumpUntil([&] { return session.CameraCallCount("CameraDisplayRGB24") >= target; },
                     200 * static_cast<DWORD>(count) + 5000);
}

StatusLine PreviewFixture::Status() {
    StatusLine line;
    const std::string text = StatusText(preview);
    EXPECT_TRUE(ParseStatusLine(text, &line)) << text;
    return line;
}

void PreviewFixture::Click(int id) {
    // SendMessageA returns after the window has handled the command, so callers can check its
    // effects at once.
    SendMessageA(preview, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(preview, id)));
}
