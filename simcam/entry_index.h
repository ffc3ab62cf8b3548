// Positions of the library's entry points in the list of names the data
// source binds, for the call log.
#pragma once

enum SimEntryIndex : int {
#define CAMERA_ENTRY(id, name) kSimEntry_##id,
#include "camera/camera_entry_names.inc"
#undef CAMERA_ENTRY
    kSimEntryCount
};

extern const char* const g_SimEntryNames[kSimEntryCount];
