// The name the source shows for a camera.
#pragma once

#include <cstddef>

#include "camera_records.h"

constexpr size_t kCameraNameSize = sizeof(CameraDevInfo::friendlyName) + 1;

// The camera's friendly name, or its product name when the friendly name
// fills its whole field without a terminator: a name that runs on would
// show the bytes of the fields after it.
void CameraDisplayName(const CameraDevInfo& device, char (&name)[kCameraNameSize]);
