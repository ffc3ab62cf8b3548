// The camera library the source loaded, when it is the stand-in: set to a
// frame size and steered through its test entry points, and timed opening a
// camera on its own.
#pragma once

#include <windows.h>

#include "bench_frames.h"
#include "camera/camera_records.h"
#include "simcam/simcam_test_api.h"

class StandIn {
public:
    bool Load();

    bool Configure(const FrameSize& size);

    // The library's own time for what the source asks of it when it opens a
    // camera, without the source: open, capability, display, trigger mode,
    // settings window, resolution, play. Negative when a step fails.
    double OpenMs(HWND parent);

    int Displayed() { return api.callCount("CameraDisplayRGB24"); }

    SimCamTestApi api;

private:
    HMODULE library_ = nullptr;
    int(__stdcall* enumerate_)(CameraDevInfo*, int*) = nullptr;
    int(__stdcall* init_)(CameraDevInfo*, int, int, int*) = nullptr;
};
