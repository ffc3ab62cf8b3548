// Finding, loading and binding the camera library. Nothing here runs while
// the module loads: the source binds at the first triplet that needs a camera.
#pragma once

#include <windows.h>

#include "kit_operations.h"

// Results of BindCameraLibrary.
constexpr int kBindingDone = 0;
constexpr int kBindingLoadFailed = -1;  // no library, or not a camera library
constexpr int kBindingNoProductKey = -5;  // nothing loaded

// Room for the longest folder the installation may name (259 characters),
// the library's name and the terminator.
constexpr size_t kSettingChars = 260;
constexpr size_t kLibraryPathChars = kSettingChars + 14;
// Room for every operation's name of the kit's list, joined.
constexpr size_t kMissingNamesChars = 640;

// What the installation wrote, read in one pass over the registry.
struct InstallSettings {
    bool productKey;       // the product family's key names a maker; nothing else is read without it
    char keyName[260];     // "Software\<Company>\Settings"
    int language;          // 0 English, 1 Simplified Chinese, 2 Traditional Chinese
    bool hasFolder;        // SdkPath is a full path
    wchar_t folder[kSettingChars];
    wchar_t logFile[kSettingChars];  // LogFile, empty when not set
};

// What a binding found, for the log and for the message that tells the user.
struct BindingReport {
    int result;
    // The interface language the installation chose: 0 English, 1 Simplified
    // Chinese, 2 Traditional Chinese (LanguageIndex takes it from here).
    int language;
    // The library's full path as tried; empty without a product key.
    wchar_t libraryPath[kLibraryPathChars];
    // The system's error of a failed load (126 not found, 193 wrong word size).
    DWORD loadError;
    // The first operation a refused library lacks; null when none is missing.
    const char* missingEntry;
    // Every operation it lacks of those each transfer needs.
    MissingOperations missing;
    // The library was in the process already, loaded and started by an earlier
    // load of this module: it is not started again.
    bool startedBefore;
};

// Reads the installation's values from the machine's registry, adding nothing to it.
void ReadInstallSettings(InstallSettings* settings);

// The maker's key name, the `Company` value of "Software\Ardentis", as
// every reader of the installation takes it: any type of value as text, at
// most 63 characters; false when it cannot be read.
bool ReadCompanyName(char (&company)[64]);

// Loads "VXCAMSDK.dll" from the installation's folder (or, when it names no
// usable folder, from the folder of this module) and fills g_CameraLibrary.
// Shows nothing: the caller decides whether anybody is there to tell.
int BindCameraLibrary(const InstallSettings& settings, BindingReport* report);
// The same after reading the settings.
int BindCameraLibrary(BindingReport* report);

// The message box of a failed binding (a library that did not load, one that
// is no camera library, or one that lacks what every transfer needs), in the
// binding's language; nothing for the other results.
void ShowBindingFailure(const BindingReport& report);
