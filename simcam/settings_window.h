// The camera's settings window: a tab per settings page, built on the
// thread that asks for it and owned by the window it is given.
//
// Pages, by index: 0 exposure, 1 colour, 2 look-up table, 3 transform,
// 4 video, 5 resolution, 6 IO, 7 trigger, 8 overlay. Working controls: the
// exposure slider (brightness of the next frames), the resolution list (size
// of the next frames) and the cross-line check box (the overlay).
#pragma once

#include <windows.h>

#include <cstdint>

#include "sim_config.h"
#include "simcam_test_api.h"

// What the window shows of its camera when it is built.
struct SettingsContent {
    int handle = 0;
    uint32_t pageMask = 0;  // bit i set: page i is in the window
    ResolutionConfig resolutions[kMaxResolutions];
    int resolutionCount = 0;
    int resolution = 0;
    int exposure = 100;
    bool crossLine = true;
    int frameRate = 0;
};

// Builds the window, hidden, on the calling thread; null when that fails.
HWND CreateSettingsWindow(HWND owner, const char* title, const SettingsContent& content);
// Shows page `page`; false when the window does not have it.
bool SelectSettingsPage(HWND window, int page);
void ShowSettingsWindow(HWND window, bool show);
// Destroys the window now on its own thread, or asks its thread to.
void DestroySettingsWindow(HWND window);
