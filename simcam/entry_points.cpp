// The operations of the camera library that are simulated. Each checks its
// arguments, does its work and records itself in the call log.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "call_log.h"
#include "camera/camera_records.h"
#include "frame_output.h"
#include "library_state.h"
#include "settings_window.h"
#include "sim_camera.h"
#include "simcam_status.h"

// C linkage and __stdcall fix the name and the stack cleanup a caller relies on. On 32-bit x86 the
// callee pops its arguments, so a parameter added or dropped here corrupts the stack of a caller
// bound to the old list. The text matches the definition in entry_common.h; keep the two the same.
#define SIMCAM_ENTRY extern "C" int __stdcall

namespace {

// The log shows only whether a pointer was given, never its address, so logs of two runs can be
// compared.
const char* P(const void* pointer) { return pointer ? "p" : "null"; }

// A device record as the log shows it: its serial number.
void DeviceLabel(const CameraDevInfo* device, char* label, size_t size) {
    // CameraIsOpened and CameraInit build the label even for a rejected call, so a null record has
    // to be loggable.
    if (device == nullptr) {
        snprintf(label, size, "null");
        return;
    }
    // The serial number field may be full without a terminator, so the scan stops at the end of
    // the field.
    size_t length = strnlen(device->serialNumber, sizeof device->serialNumber);
    // Leaves room for the terminator: a label of 40 bytes shows at most 39 characters. The size
    // must be at least 1.
    if (length >= size) length = size - 1;
    for (size_t i = 0; i < length; ++i) {
        char c = device->serialNumber[i];
        // Blanks, control characters and bytes outside ASCII become question marks, so "A B" is
        // logged as "A?B".
        label[i] = c > ' ' && c < 127 ? c : '?';
    }
    label[length] = '\0';
}

// The serial number of a device record, or null when the record carries none.
const char* SerialOf(const CameraDevInfo* device) {
    // Without a terminator inside the field, a string comparison would run on into the fields
    // behind it. The caller must have ruled out a null record first.
    if (memchr(device->serialNumber, '\0', sizeof device->serialNumber) == nullptr) return nullptr;
    return device->serialNumber;
}

// The copy lengths are those of the record's fields, so each text array in the configuration must
// be at least as large as its counterpart. The index is the camera's place in the configured list,
// not in the caller's array: with camera 0 removed, the first record returned carries instance 1.
void FillDevInfo(const CameraConfig& config, int index, CameraDevInfo* info) {
    memset(info, 0, sizeof *info);
    memcpy(info->productSeries, config.series, sizeof info->productSeries);
    memcpy(info->productName, config.product, sizeof info->productName);
    memcpy(info->friendlyName, config.friendly, sizeof info->friendlyName);
    memcpy(info->version, config.version, sizeof info->version);
    memcpy(info->sensorType, config.sensor, sizeof info->sensorType);
    memcpy(info->portType, config.port, sizeof info->portType);
    memcpy(info->serialNumber, config.serial, sizeof info->serialNumber);
    info->instance = static_cast<uint32_t>(index);
}

}  // namespace

SIMCAM_ENTRY CameraSdkInit(int language) {
    // Each entry point begins with this call, so whichever one the caller uses first finds the
    // library loaded.
    EnsureLibraryLoaded();
    // The settings window speaks English whatever the language.
    RecordCall(kSimEntry_CameraSdkInit, 0, "%d", language);
    return 0;
}

// The count works both ways: it holds the capacity of the list on entry and the number of records
// written on return.
SIMCAM_ENTRY CameraEnumerateDevice(CameraDevInfo* list, int* count) {
    EnsureLibraryLoaded();
    // Kept apart because the count is overwritten below, while the log shows what the caller
    // passed in.
    int capacity = count ? *count : 0;
    int result;
    // A null list is accepted with a capacity of zero; the call then writes a count of 0.
    if (count == nullptr || (list == nullptr && capacity > 0)) {
        result = SIMCAM_STATUS_INVALID_ARGUMENT;
    } else {
        // The library lock is taken before a camera's own lock, here and in CameraIsOpened and
        // CameraInit. Keep that order, since the opposite one elsewhere could deadlock.
        LockLibraryShared();
        LibraryFaults faults = CurrentLibraryFaults();
        int limit = capacity;
        // A negative limit in the faults means no limit. With a capacity of 4 and a limit of 1, at
        // most one record is written.
        if (faults.enumerateLimit >= 0 && faults.enumerateLimit < limit) limit = faults.enumerateLimit;
        int filled = 0;
        for (int i = 0; i < CameraCount() && filled < limit; ++i) {
            SimCamera* camera = CameraAt(i);
            AcquireSRWLockShared(&camera->lock);
            // Removed cameras are skipped without leaving a gap, because the output position
            // advances only when a record is written.
            if (!IsRemoved(*camera)) FillDevInfo(camera->config, i, &list[filled++]);
            ReleaseSRWLockShared(&camera->lock);
        }
        UnlockLibraryShared();
        *count = filled;
        // The configured status is returned even though the list and count have been filled in.
        result = faults.enumerateStatus;
    }
    RecordCall(kSimEntry_CameraEnumerateDevice, result, "%s, %d", P(list), capacity);
    return result;
}

SIMCAM_ENTRY CameraIsOpened(CameraDevInfo* device, int* opened) {
    EnsureLibraryLoaded();
    int result = SIMCAM_STATUS_INVALID_ARGUMENT;
    // SerialOf reads the record, so the null check has to stay in front of it.
    if (device != nullptr && opened != nullptr && SerialOf(device) != nullptr) {
        LockLibraryShared();
        SimCamera* camera = FindCameraBySerial(SerialOf(device));
        // From here on the arguments are good, and the status stands for both an unknown serial
        // number and a removed camera. In either case the caller's flag is left untouched.
        result = SIMCAM_STATUS_NO_DEVICE;
        if (camera != nullptr) {
            AcquireSRWLockShared(&camera->lock);
            if (!IsRemoved(*camera)) {
                *opened = IsOpenAnywhere(*camera) ? 1 : 0;
                result = 0;
            }
            ReleaseSRWLockShared(&camera->lock);
        }
        UnlockLibraryShared();
    }
    char label[40];
    DeviceLabel(device, label, sizeof label);
    RecordCall(kSimEntry_CameraIsOpened, result, "%s, %s", label, P(opened));
    return result;
}

// The two parameter arguments have no effect on opening; they are only logged.
SIMCAM_ENTRY CameraInit(CameraDevInfo* device, int paramLoadMode, int paramTeam, int* handle) {
    EnsureLibraryLoaded();
    int result = SIMCAM_STATUS_INVALID_ARGUMENT;
    if (device != nullptr && handle != nullptr && SerialOf(device) != nullptr) {
        LockLibraryShared();
        SimCamera* camera = FindCameraBySerial(SerialOf(device));
        result = SIMCAM_STATUS_NO_DEVICE;
        if (camera != nullptr) {
            // Exclusive, unlike the shared lock in CameraIsOpened, because opening changes the
            // camera's state.
            AcquireSRWLockExclusive(&camera->lock);
            result = OpenCamera(camera, handle);
            ReleaseSRWLockExclusive(&camera->lock);
        }
        UnlockLibraryShared();
    }
    char label[40];
    DeviceLabel(device, label, sizeof label);
    RecordCall(kSimEntry_CameraInit, result, "%s, %d, %d, %s", label, paramLoadMode, paramTeam, P(handle));
    return result;
}

SIMCAM_ENTRY CameraUnInit(int handle) {
    EnsureLibraryLoaded();
    int result = CloseCamera(handle);
    RecordCall(kSimEntry_CameraUnInit, result, "%d", handle);
    return result;
}

SIMCAM_ENTRY CameraGetCapability(int handle, CameraCapability* capability) {
    EnsureLibraryLoaded();
    int result = SIMCAM_STATUS_INVALID_ARGUMENT;
    if (capability != nullptr) {
        SimCamera* camera = LockCamera(handle);
        result = SIMCAM_STATUS_INVALID_HANDLE;
        if (camera != nullptr) {
            // Computed under the lock, while the caller's record is filled in only after the lock
            // is released.
            FrameSize largest = AdvertisedLargest(camera->config);
            UnlockCamera(camera);
            memset(capability, 0, sizeof *capability);
            capability->largestFrameWidth = largest.width;
            capability->largestFrameHeight = largest.height;
            result = 0;
        }
    }
    RecordCall(kSimEntry_CameraGetCapability, result, "%d, %s", handle, P(capability));
    return result;
}

SIMCAM_ENTRY CameraDisplayInit(int handle, HWND window) {
    EnsureLibraryLoaded();
    int result = SIMCAM_STATUS_INVALID_ARGUMENT;
    if (window != nullptr) {
        SimCamera* camera = LockCamera(handle);
        result = SIMCAM_STATUS_INVALID_HANDLE;
        if (camera != nullptr) {
            camera->displayWindow = window;
            RECT client;
            // The client area is only a default: a size set earlier through CameraSetDisplaySize
            // has a nonzero width and is kept. GetClientRect puts the left and top edges at 0, so
            // right and bottom are the width and height. The size is taken once and does not
            // follow later resizing of the window.
            if (camera->displayWidth == 0 && GetClientRect(window, &client)) {
                camera->displayWidth = client.right;
                camera->displayHeight = client.bottom;
            }
            UnlockCamera(camera);
            result = 0;
        }
    }
    RecordCall(kSimEntry_CameraDisplayInit, result, "%d, %s", handle, window ? "hwnd" : "null");
    return result;
}

SIMCAM_ENTRY CameraSetDisplaySize(int handle, int width, int height) {
    EnsureLibraryLoaded();
    int result = SIMCAM_STATUS_INVALID_ARGUMENT;
    // Zero is allowed and makes PaintFrame succeed without painting. The upper bound keeps the
    // sizes that PaintFrame computes with within a known range.
    if (width >= 0 && height >= 0 && width <= 4 * kMaxFrameSide && height <= 4 * kMaxFrameSide) {
        SimCamera* camera = LockCamera(handle);
        result = SIMCAM_STATUS_INVALID_HANDLE;
        if (camera != nullptr) {
            camera->displayWidth = width;
            camera->displayHeight = height;
            UnlockCamera(camera);
            result = 0;
        }
    }
    RecordCall(kSimEntry_CameraSetDisplaySize, result, "%d, %d, %d", handle, width, height);
    return result;
}

SIMCAM_ENTRY CameraSetTriggerMode(int handle, int mode) {
    EnsureLibraryLoaded();
    // The lock is taken only to validate the handle, so a bad handle is reported ahead of an
    // unsupported mode.
    SimCamera* camera = LockCamera(handle);
    int result = SIMCAM_STATUS_INVALID_HANDLE;
    if (camera != nullptr) {
        UnlockCamera(camera);
        // Only continuous capture is simulated.
        result = mode == 0 ? 0 : SIMCAM_STATUS_INVALID_ARGUMENT;
    }
    RecordCall(kSimEntry_CameraSetTriggerMode, result, "%d, %d", handle, mode);
    return result;
}

// The callback and context are logged but not otherwise used. The window is created without the
// camera lock, from a snapshot of the camera's settings, and attached to the camera afterwards.
SIMCAM_ENTRY CameraCreateSettingPage(int handle, HWND parent, char* title, void* callback, void* context,
                                     uint32_t pageMask) {
    EnsureLibraryLoaded();
    char shown[80] = "null";
    if (title != nullptr) {
        // At most 63 characters are logged: with two quotes and the terminator that takes 66 of
        // the 80 bytes. The window itself receives the full title.
        size_t length = strnlen(title, 63);
        shown[0] = '"';
        for (size_t i = 0; i < length; ++i) shown[1 + i] = title[i] >= ' ' && title[i] < 127 ? title[i] : '?';
        shown[1 + length] = '"';
        shown[2 + length] = '\0';
    }
    SettingsContent content;
    HWND previous = nullptr;
    SimCamera* camera = LockCamera(handle);
    int result = SIMCAM_STATUS_INVALID_HANDLE;
    if (camera != nullptr) {
        content.handle = handle;
        content.pageMask = pageMask;
        content.resolutionCount = camera->config.resolutionCount;
        memcpy(content.resolutions, camera->config.resolutions, sizeof content.resolutions);
        content.resolution = camera->resolution;
        content.exposure = camera->exposure;
        content.crossLine = camera->crossLine;
        content.frameRate = camera->config.frameRate;
        previous = camera->settingsWindow;
        // Detached under the lock, so that two calls at the same time cannot both pick up the same
        // old window and destroy it twice.
        camera->settingsWindow = nullptr;
        UnlockCamera(camera);
        result = 0;
    }
    if (result == 0) {
        // Done with the camera unlocked: ForgetSettingsWindow takes that lock, and an SRW lock
        // cannot be taken a second time by the thread that holds it.
        if (previous != nullptr) DestroySettingsWindow(previous);
        // The camera may be closed while the window is being created, which is why the handle is
        // looked up again before the window is stored.
        HWND window = CreateSettingsWindow(parent, title, content);
        if (window == nullptr) {
            result = SIMCAM_STATUS_FAILED;
        } else if ((camera = LockCamera(handle)) != nullptr) {
            camera->settingsWindow = window;
            UnlockCamera(camera);
        } else {
            // No camera is left to own the new window, so it is destroyed here.
            DestroySettingsWindow(window);
            result = SIMCAM_STATUS_INVALID_HANDLE;
        }
    }
    RecordCall(kSimEntry_CameraCreateSettingPage, result, "%d, %s, %s, %s, %s, 0x%08X", handle,
               parent ? "hwnd" : "null", shown, P(callback), P(context), pageMask);
    return result;
}

namespace {

// The settings window of an open camera, or a status why there is none.
int SettingsWindowOf(int handle, HWND* window) {
    // The window is copied out under the lock and used by the callers after it is released. A bad
    // handle and a camera without a settings window give different statuses.
    SimCamera* camera = LockCamera(handle);
    if (camera == nullptr) return SIMCAM_STATUS_INVALID_HANDLE;
    *window = camera->settingsWindow;
    UnlockCamera(camera);
    return *window != nullptr ? 0 : SIMCAM_STATUS_NO_SETTINGS;
}

}  // namespace

SIMCAM_ENTRY CameraSetActiveSettingSubPage(int handle, int page) {
    EnsureLibraryLoaded();
    HWND window = nullptr;
    int result = SettingsWindowOf(handle, &window);
    // The page is selected only when a window was found, so an earlier failure keeps its own
    // status.
    if (result == 0 && !SelectSettingsPage(window, page)) result = SIMCAM_STATUS_INVALID_ARGUMENT;
    RecordCall(kSimEntry_CameraSetActiveSettingSubPage, result, "%d, %d", handle, page);
    return result;
}

SIMCAM_ENTRY CameraShowSettingPage(int handle, int show) {
    EnsureLibraryLoaded();
    HWND window = nullptr;
    int result = SettingsWindowOf(handle, &window);
    if (result == 0) ShowSettingsWindow(window, show != 0);
    RecordCall(kSimEntry_CameraShowSettingPage, result, "%d, %d", handle, show);
    return result;
}

SIMCAM_ENTRY CameraPlay(int handle) {
    EnsureLibraryLoaded();
    // Playing a camera that already streams succeeds and changes nothing.
    int result = PlayCamera(handle);
    RecordCall(kSimEntry_CameraPlay, result, "%d", handle);
    return result;
}

SIMCAM_ENTRY CameraStop(int handle) {
    EnsureLibraryLoaded();
    int result = StopCamera(handle);
    RecordCall(kSimEntry_CameraStop, result, "%d", handle);
    return result;
}

SIMCAM_ENTRY CameraGetImageBuffer(int handle, FrameHead* head, uint8_t** raw, uint32_t waitMs) {
    EnsureLibraryLoaded();
    // Null pointers are rejected before the handle is looked at. On success the raw pointer refers
    // to the camera's own slot, which is not refilled until CameraReleaseImageBuffer gives it
    // back.
    int result = head && raw ? GetFrame(handle, head, raw, waitMs) : SIMCAM_STATUS_INVALID_ARGUMENT;
    // Recorded after the wait, so the log orders calls by when they finished, not by when they
    // began.
    RecordCall(kSimEntry_CameraGetImageBuffer, result, "%d, %s, %s, %u", handle, P(head), P(raw), waitMs);
    return result;
}

SIMCAM_ENTRY CameraImageProcess(int handle, uint8_t* raw, uint8_t* rgb, FrameHead* head) {
    EnsureLibraryLoaded();
    // The raw pointer must be one that CameraGetImageBuffer handed out and that is still held;
    // ProcessFrame looks it up among the camera's slots.
    int result = raw && rgb && head ? ProcessFrame(handle, raw, rgb, head) : SIMCAM_STATUS_INVALID_ARGUMENT;
    RecordCall(kSimEntry_CameraImageProcess, result, "%d, %s, %s, %s", handle, P(raw), P(rgb), P(head));
    return result;
}

// Despite the parameter's name the bytes of a pixel are in the order blue, green, red, as the
// drawing code writes them.
SIMCAM_ENTRY CameraImageOverlay(int handle, uint8_t* rgb, FrameHead* head) {
    EnsureLibraryLoaded();
    int result = rgb && head ? DrawOverlay(handle, rgb, head) : SIMCAM_STATUS_INVALID_ARGUMENT;
    RecordCall(kSimEntry_CameraImageOverlay, result, "%d, %s, %s", handle, P(rgb), P(head));
    return result;
}

SIMCAM_ENTRY CameraDisplayRGB24(int handle, uint8_t* rgb, FrameHead* head) {
    EnsureLibraryLoaded();
    int result = rgb && head ? PaintFrame(handle, rgb, head) : SIMCAM_STATUS_INVALID_ARGUMENT;
    RecordCall(kSimEntry_CameraDisplayRGB24, result, "%d, %s, %s", handle, P(rgb), P(head));
    return result;
}

SIMCAM_ENTRY CameraReleaseImageBuffer(int handle, uint8_t* raw) {
    EnsureLibraryLoaded();
    // A null pointer gets no check of its own here; ReleaseFrame compares the pointer with the
    // slots that are held.
    int result = ReleaseFrame(handle, raw);
    RecordCall(kSimEntry_CameraReleaseImageBuffer, result, "%d, %s", handle, P(raw));
    return result;
}

SIMCAM_ENTRY CameraGetImageResolution(int handle, ImageResolution* resolution) {
    EnsureLibraryLoaded();
    int result = SIMCAM_STATUS_INVALID_ARGUMENT;
    if (resolution != nullptr) {
        SimCamera* camera = LockCamera(handle);
        result = SIMCAM_STATUS_INVALID_HANDLE;
        if (camera != nullptr) {
            // The configured fault comes first, then removal; the caller's record is written only
            // if neither applies.
            result = camera->config.faults.resolutionStatus;
            if (result == 0 && IsRemoved(*camera)) result = SIMCAM_STATUS_DEVICE_LOST;
            if (result == 0) {
                const ResolutionConfig& current = camera->config.resolutions[camera->resolution];
                memset(resolution, 0, sizeof *resolution);
                resolution->index = camera->resolution;
                snprintf(resolution->description, sizeof resolution->description, "%dx%d", current.size.width,
                         current.size.height);
                // The pairs are, in order, the frame size, the binning and the region of interest.
                // For a size of 1280 by 960 the description reads "1280x960".
                resolution->pairs[0] = {current.size.width, current.size.height};
                resolution->pairs[1] = {current.binning.width, current.binning.height};
                resolution->pairs[2] = {current.roi.width, current.roi.height};
            }
            UnlockCamera(camera);
        }
    }
    RecordCall(kSimEntry_CameraGetImageResolution, result, "%d, %s", handle, P(resolution));
    return result;
}

SIMCAM_ENTRY CameraGetFrameStatistic(int handle, FrameStatistic* statistic) {
    EnsureLibraryLoaded();
    int result = SIMCAM_STATUS_INVALID_ARGUMENT;
    if (statistic != nullptr) {
        SimCamera* camera = LockCamera(handle);
        result = SIMCAM_STATUS_INVALID_HANDLE;
        if (camera != nullptr) {
            // All three are read under one lock, so they belong to the same moment. Captured and
            // lost need not add up to the total, since a frame being painted or waiting to be
            // taken is in neither: 10 produced, 6 delivered and 3 lost leaves one in between.
            statistic->total = static_cast<int32_t>(camera->produced);
            statistic->captured = static_cast<int32_t>(camera->delivered);
            statistic->lost = static_cast<int32_t>(camera->lost);
            UnlockCamera(camera);
            result = 0;
        }
    }
    RecordCall(kSimEntry_CameraGetFrameStatistic, result, "%d, %s", handle, P(statistic));
    return result;
}
