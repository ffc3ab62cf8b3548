/*
 * Holds the entry table, empty until binding, and its export names.
 */
#include "camera_library.h"

CameraLibrary g_CameraLibrary = {};

const char* const g_CameraEntryNames[kCameraEntryCount] = {
#define CAMERA_ENTRY(id, name) name,
#include "camera_entry_names.inc"
#undef CAMERA_ENTRY
};
