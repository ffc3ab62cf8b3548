// Entry points of the simulated camera library that only tests call, on top
// of the names of the maker's library. See simcam/README.md.
#pragma once

#include <windows.h>

// Replaces the whole configuration with `text` (the VXCAMSDK.ini format), or
// reads the file again when `text` is null. Returns 0, the number of the first
// line that could not be read (nothing changes then), or
// CAMERA_STATUS_DEVICE_IS_OPENED while a camera is open in this process.
using PfnSimCamConfigure = int(__stdcall*)(const char* text);
// Applies fault settings ("key = value" lines) to camera `camera` (its place
// in the configuration) or, for -1, to the library, at once, also while the
// camera streams. Returns 0, the number of the first bad line, or
// SIMCAM_STATUS_INVALID_ARGUMENT (no such camera, or an oversize frame that the
// open camera's memory cannot take).
using PfnSimCamSetFault = int(__stdcall*)(int camera, const char* settings);
// Closes every camera this process opened, reads the file again, starts the
// handles afresh and clears the call log. Returns what reading the file gave.
using PfnSimCamReset = int(__stdcall*)();
// Copies the call log, one "Name(arguments) = status" line per call; the frame
// loop's calls only when `withFrameCalls` is nonzero. Returns the full length.
using PfnSimCamCallLog = int(__stdcall*)(char* buffer, int size, int withFrameCalls);
// Calls of the entry point exported as `name` since the log was cleared.
using PfnSimCamCallCount = int(__stdcall*)(const char* name);
using PfnSimCamClearCallLog = void(__stdcall*)();

// Control identifiers of the settings window, for tests that drive it as a
// user would. The window is found by its title; its tab control is a child
// of it, and each page's panel a child of the tab control.
constexpr int kSettingsPageCount = 9;
constexpr int kSettingsTabId = 10;
constexpr int SettingsPanelId(int page) { return 1000 + page; }
constexpr int kExposureSliderId = 2000;  // trackbar, 25 to 200 percent
constexpr int kExposureValueId = 2001;   // "Exposure: 100 %"
constexpr int kGainSliderId = 2002;      // trackbar, 100 to 400 percent
constexpr int kGainValueId = 2003;       // "Gain: 1.00 x"
// Colour page: trackbars of the red, green and blue gains, 50 to 200 percent,
// each followed by its label ("Red: 100 %").
constexpr int kRedGainSliderId = 2100;
constexpr int kGreenGainSliderId = 2102;
constexpr int kBlueGainSliderId = 2104;
constexpr int kResolutionListId = 2500;  // list box, one line per resolution
constexpr int kCrossLineCheckId = 2800;  // check box "Cross line"

struct SimCamTestApi {
    PfnSimCamConfigure configure = nullptr;
    PfnSimCamSetFault setFault = nullptr;
    PfnSimCamReset reset = nullptr;
    PfnSimCamCallLog callLog = nullptr;
    PfnSimCamCallCount callCount = nullptr;
    PfnSimCamClearCallLog clearCallLog = nullptr;

    // Resolves the test entry points of a loaded VXCAMSDK.dll; false when one is missing.
    bool Load(HMODULE module) {
        configure = Resolve<PfnSimCamConfigure>(module, "SimCamConfigure");
        setFault = Resolve<PfnSimCamSetFault>(module, "SimCamSetFault");
        reset = Resolve<PfnSimCamReset>(module, "SimCamReset");
        callLog = Resolve<PfnSimCamCallLog>(module, "SimCamCallLog");
        callCount = Resolve<PfnSimCamCallCount>(module, "SimCamCallCount");
        clearCallLog = Resolve<PfnSimCamClearCallLog>(module, "SimCamClearCallLog");
        return configure && setFault && reset && callLog && callCount && clearCallLog;
    }

private:
    template <typename Pfn>
    static Pfn Resolve(HMODULE module, const char* name) {
        return reinterpret_cast<Pfn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    }
};
