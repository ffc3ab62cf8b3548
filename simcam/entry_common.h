// What every simulated entry point shares: its calling convention and how
// it shows pointers in the call log.
#pragma once

#define SIMCAM_ENTRY extern "C" int __stdcall

inline const char* LoggedPointer(const void* pointer) { return pointer ? "p" : "null"; }
