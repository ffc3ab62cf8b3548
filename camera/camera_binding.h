// Finding, loading and binding the camera library when the module starts.
#pragma once

// Results of BindCameraLibrary.
constexpr int kBindingDone = 0;
constexpr int kBindingLoadFailed = -1;  // no library, or not a camera library: the user has been told
constexpr int kBindingNoProductKey = -5;  // nothing shown, nothing loaded

// The interface language the installation chose, as BindCameraLibrary found
// it: 0 English, 1 Simplified Chinese, 2 Traditional Chinese.
extern int g_BindingLanguage;

// Switches the diagnostic log on when the installation's settings carry a
// LogFile value (the environment's VX_TWAIN_LOG, read first, wins).
void OpenLogFromInstallSettings();

// Reads the library's folder and the language from the machine's registry,
// loads "VXCAMSDK.dll" from that folder (or, when the installation names no
// usable folder, from the folder of this module) and fills g_CameraLibrary.
int BindCameraLibrary();
