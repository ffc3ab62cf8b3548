// The camera's settings window: a tab per settings page, owned by the window
// it is given. A window whose owner belongs to the calling thread lives on
// that thread, whose message loop serves the owner; any other (no owner, or
// one of another thread) lives on the library's own interface thread, which
// pumps its messages, so that it paints and answers the user whatever the
// calling thread does meanwhile (a console program that waits for frames).
//
// Pages, by index: 0 exposure, 1 colour, 2 look-up table, 3 transform,
// 4 video, 5 resolution, 6 IO, 7 trigger, 8 overlay. Working controls: the
// exposure and gain sliders and the colour gains (brightness and colour of
// the next frames), the resolution list (size of the next frames) and the
// cross-line check box (the overlay).
#pragma once

#include <windows.h>

#include <cstdint>

#include "raw_frame.h"
#include "sim_config.h"
#include "simcam_test_api.h"

// What the window shows of its camera when it is built.
struct SettingsContent {
    int handle = 0;
    uint32_t pageMask = 0;  // bit i set: page i is in the window
    ResolutionConfig resolutions[kMaxResolutions];
    int resolutionCount = 0;
    int resolution = 0;
    SensorLevels sensor;
    bool crossLine = true;
    int frameRate = 0;
};

// Builds the window, hidden; null when that fails. Any thread may call these.
HWND CreateSettingsWindow(HWND owner, const char* title, const SettingsContent& content);
// Shows page `page`; false when the window does not have it.
bool SelectSettingsPage(HWND window, int page);
void ShowSettingsWindow(HWND window, bool show);
// Destroys the window before it returns, or (on a thread that is neither the
// caller's nor the library's) asks its thread to.
void DestroySettingsWindow(HWND window);
