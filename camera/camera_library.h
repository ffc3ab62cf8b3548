// The table of camera library entry points, filled once when the module starts.
#pragma once

#include <windows.h>

enum CameraEntryIndex : int {
#define CAMERA_ENTRY(id, name) kCameraEntry_##id,
#include "camera_entry_names.inc"
#undef CAMERA_ENTRY
    kCameraEntryCount
};

struct CameraLibrary {
    HMODULE hModule;
    FARPROC entries[kCameraEntryCount];
};

extern CameraLibrary g_CameraLibrary;

// Exported names, in table order.
extern const char* const g_CameraEntryNames[kCameraEntryCount];
