// A source opened by the test application, with the preview window enabled
// on demand and helpers to wait for what the window shows.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "source_session.h"

// One small camera, so that frames stream at the configured rate under any load.
std::string SmallCamera(int width, int height, int frameRate, const char* extra = "");

// The numbers of a status line, read with the English format.
struct StatusLine {
    int width = 0;
    int height = 0;
    float displayFps = 0;
    float captureFps = 0;
    float scale = 0;
};
bool ParseStatusLine(const std::string& text, StatusLine* line);

class PreviewFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { session.Unload(); }

    // The cameras the stand-in library offers (its own file when null).
    virtual const char* Cameras() { return nullptr; }

    // Enables the source with the window shown and finds the window.
    void ShowPreview();
    // Runs messages until the status line reports a frame.
    bool WaitForStreaming(DWORD timeoutMs = 8000);
    // Runs messages until `count` more statistics ticks have rewritten the status line.
    bool WaitForStatusTicks(int count);
    // Runs messages until the capture thread has drawn `count` more frames.
    bool FramesDrawn(int count);
    StatusLine Status();
    void Click(int id);

    SourceSession session;
    HWND preview = nullptr;
};

// A camera whose driver takes a second to open: the window is built and
// shown before its open ends.
class SlowOpeningCamera : public PreviewFixture {
protected:
    const char* Cameras() override {
        text = SmallCamera(640, 480, 20, "init_ms = 1000\n");
        return text.c_str();
    }
    std::string text;
};
