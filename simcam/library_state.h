// The library as a whole: its cameras, its own faults, and the configuration
// they come from (VXCAMSDK.ini beside the module, or a test's text).
#pragma once

#include <windows.h>

#include "sim_camera.h"
#include "sim_config.h"

// Reads the configuration file at the first call of any entry point.
void EnsureLibraryLoaded();
// Starts the library's own thread, once, and waits without limit until it
// runs, as camera makers' libraries do in their initialisation: a caller
// holding the system's loader lock never sees it run.
void StartLibraryThread();

// The library lock guards the camera count, the library faults and which
// camera has which serial number. Handle operations do not need it.
void LockLibraryShared();
void UnlockLibraryShared();

int CameraCount();               // library lock held
SimCamera* CameraAt(int index);  // any index below kMaxCameras
// The configured camera with this serial number; library lock held.
SimCamera* FindCameraBySerial(const char* serial);
LibraryFaults CurrentLibraryFaults();  // library lock held

// A new handle for the camera at `index`: positive, never given out before
// in this process since the last reset.
int NewHandle(int index);

// Test controls (test_exports.cpp).
int ConfigureLibrary(const char* text);
int SetFaults(int camera, const char* text);
int ResetLibrary();

HMODULE LibraryModule();
void SetLibraryModule(HMODULE module);
