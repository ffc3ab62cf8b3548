// An in-process camera library for unit tests: fills the entry table with
// functions whose answers the test sets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "camera/camera_records.h"

struct FakeCamera {
    std::vector<CameraDevInfo> devices;
    // A library that claims another count than it filled: `claimedCount`, any value.
    bool claimsCount = false;
    int claimedCount = 0;
    int enumerateStatus = 0;
    int resolutionStatus = 0;
    ImageResolution resolution = {};
    int enumerateCalls = 0;
    int resolutionCalls = 0;
    int lastResolutionHandle = 0;
    // CameraIsOpened reports the cameras with these friendly names as open.
    std::vector<std::string> openedNames;
    int isOpenedCalls = 0;
    // Frames: CameraGetImageBuffer answers `frameStatus` and, on success,
    // `frameHead` with a raw buffer of its own; CameraImageProcess fills all
    // 3 × width × height bytes with `processedByte`; CameraImageOverlay sets
    // the first byte to `overlayByte`. `onFrameRequest` runs inside the request.
    int frameStatus = 0;
    FrameHead frameHead = {};
    uint8_t processedByte = 0;
    uint8_t overlayByte = 0;
    std::function<void()> onFrameRequest;
    int frameRequests = 0;
    int framesHandedBack = 0;
    int overlays = 0;
};

// Installs the fake into the entry table (all other entries null) and returns it.
FakeCamera& InstallFakeCamera();
// Empties the entry table.
void RemoveFakeCamera();

CameraDevInfo MakeDevice(const char* friendlyName, const char* productName);
// A "VX-Series" record with every text the selection dialog lists.
CameraDevInfo MakeListedDevice(const char* friendlyName, const char* port, const char* sensor, const char* version);
