// Status codes the simulated camera library answers, besides those the data
// source itself knows (camera/camera_records.h). 0 is success throughout.
#pragma once

#include "camera/camera_records.h"

// An injected failure without a code of its own; painting with no display window.
constexpr int SIMCAM_STATUS_FAILED = -1;
// The handle is not, or no longer, that of an open camera.
constexpr int SIMCAM_STATUS_INVALID_HANDLE = -2;
// A null pointer, a size out of range, a settings page that is not there, a
// trigger mode other than continuous, a fault the open camera cannot honour.
constexpr int SIMCAM_STATUS_INVALID_ARGUMENT = -3;
// CAMERA_STATUS_NOT_SUPPORTED (-4): every entry point the library does not simulate.
// The device record names no attached camera.
constexpr int SIMCAM_STATUS_NO_DEVICE = -5;
// The buffer is not a frame this camera handed out and has not taken back yet:
// a release without a matching get, a second release, or processing such a buffer.
constexpr int SIMCAM_STATUS_NOT_HELD = -7;
// The camera was removed while it was open.
constexpr int SIMCAM_STATUS_DEVICE_LOST = -8;
// No settings window has been created for the camera.
constexpr int SIMCAM_STATUS_NO_SETTINGS = -9;
// CAMERA_STATUS_TIMEOUT (-12): no frame within the wait.
// CAMERA_STATUS_DEVICE_IS_OPENED (-18): the camera is open, in this or another process.

// FrameHead.mediaType of every raw frame: 8-bit Bayer, red and green in the first row.
constexpr uint32_t SIMCAM_MEDIA_BAYER_RG8 = 0x01080009;
