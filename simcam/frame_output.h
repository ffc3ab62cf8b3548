// What happens to a frame after it was taken from the camera: processing
// into 24-bit pixels, the overlay, and painting into the display window.
#pragma once

#include <cstdint>

#include "camera/camera_records.h"

int ProcessFrame(int handle, const uint8_t* raw, uint8_t* bgr, const FrameHead* head);
int DrawOverlay(int handle, uint8_t* bgr, const FrameHead* head);
int PaintFrame(int handle, const uint8_t* bgr, const FrameHead* head);
