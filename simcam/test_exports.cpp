// The entry points only tests call (simcam_test_api.h). They are not logged.
#include "call_log.h"
#include "library_state.h"

// This hands the text straight on; it does not call EnsureLibraryLoaded itself, as the camera
// entries do.
extern "C" int __stdcall SimCamConfigure(const char* text) { return ConfigureLibrary(text); }

extern "C" int __stdcall SimCamSetFault(int camera, const char* settings) { return SetFaults(camera, settings); }

extern "C" int __stdcall SimCamReset() { return ResetLibrary(); }

// withFrameCalls is a C-style flag: 1 and -1 both become true before FormatCallLog sees them.
extern "C" int __stdcall SimCamCallLog(char* buffer, int size, int withFrameCalls) {
    return FormatCallLog(buffer, size, withFrameCalls != 0);
}

extern "C" int __stdcall SimCamCallCount(const char* name) { return CallCount(name); }

extern "C" void __stdcall SimCamClearCallLog() { ClearCallLog(); }
