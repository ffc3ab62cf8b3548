// The camera library the source loaded, when it is the stand-in: set to a
// frame size and steered through its test entry points, and timed opening a
// camera on its own.
#pragma once

#include <windows.h>

#include "bench_frames.h"
#include "camera/camera_records.h"
#include "simcam/simcam_test_api.h"

// The library's own times for what the source asks of it, without the
// source; negative when a step fails.
struct CameraCosts {
    double openMs = -1;   // open, capability, display, trigger mode, resolution, play
    double closeMs = -1;  // stop and close, with frames flowing
};

class StandIn {
public:
    bool Load();

    bool Configure(const FrameSize& size);

    // Opens the configured camera as the source does, lets frames flow for a
    // few periods and closes it again.
    CameraCosts Measure(HWND parent);
    double OpenMs(HWND parent) { return Measure(parent).openMs; }

    int Displayed() { return api.callCount("CameraDisplayRGB24"); }

    SimCamTestApi api;

private:
    HMODULE library_ = nullptr;
    int frameRate_ = 30;
    int(__stdcall* enumerate_)(CameraDevInfo*, int*) = nullptr;
    int(__stdcall* init_)(CameraDevInfo*, int, int, int*) = nullptr;
};
