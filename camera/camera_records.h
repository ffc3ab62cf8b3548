// Records that cross the camera library boundary. Only the fields named here
// are read by the source; everything else is reserved and copied by value.
// The one definition is the camera library kit's (kit/vxcamsdk.h), which
// makers build their libraries against, with the status codes as int
// constants. The source takes it without the operations' prototypes:
// camera_ops.h declares functions of the same names that call the library
// through its bound entries.
#pragma once

#include <cstddef>
#include <cstdint>

#define VXCAM_RECORDS_ONLY
#include "kit/vxcamsdk.h"

// The most cameras the source enumerates, lists and chooses among at once.
constexpr int kCameraListCapacity = CAMERA_LIST_CAPACITY;

static_assert(sizeof(CameraDevInfo) == 260, "CameraDevInfo size");
static_assert(offsetof(CameraDevInfo, productName) == 32, "product name");
static_assert(offsetof(CameraDevInfo, friendlyName) == 64, "friendly name");
static_assert(offsetof(CameraDevInfo, version) == 128, "version");
static_assert(offsetof(CameraDevInfo, sensorType) == 160, "sensor type");
static_assert(offsetof(CameraDevInfo, portType) == 192, "port type");
static_assert(sizeof(FrameHead) == 64, "FrameHead size");
static_assert(offsetof(FrameHead, width) == 8, "frame width");
static_assert(offsetof(FrameHead, height) == 12, "frame height");
static_assert(sizeof(ImageResolution) == 92, "ImageResolution size");
static_assert(offsetof(ImageResolution, pairs) == 68, "first pair");
static_assert(offsetof(ImageResolution, pairs) + sizeof(ResolutionPair) == 76, "second pair");
static_assert(offsetof(ImageResolution, pairs) + 2 * sizeof(ResolutionPair) == 84, "third pair");
static_assert(sizeof(CameraCapability) == 256, "CameraCapability size");
static_assert(offsetof(CameraCapability, largestFrameHeight) == 132, "largest height");
static_assert(offsetof(CameraCapability, largestFrameWidth) == 140, "largest width");
static_assert(sizeof(FrameStatistic) == 12, "FrameStatistic size");
