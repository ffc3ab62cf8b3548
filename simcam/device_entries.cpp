// The simulated operations that find, open and close cameras.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "call_log.h"
#include "camera/camera_records.h"
#include "entry_common.h"
#include "library_state.h"
#include "sim_camera.h"
#include "simcam_status.h"

namespace {

// A device record as the log shows it: its serial number.
void DeviceLabel(const CameraDevInfo* device, char* label, size_t size) {
    if (device == nullptr) {
        snprintf(label, size, "null");
        return;
    }
    // The field may fill its whole array without a terminator, so the scan is bounded by the
    // array. A label of 40 bytes keeps at most 39 characters.
    size_t length = strnlen(device->serialNumber, sizeof device->serialNumber);
    if (length >= size) length = size - 1;
    for (size_t i = 0; i < length; ++i) {
        char c = device->serialNumber[i];
        // Spaces, control characters and bytes outside ASCII become '?', so a damaged record
        // cannot break the log's one line per call.
        label[i] = c > ' ' && c < 127 ? c : '?';
    }
    label[length] = '\0';
}

// The serial number of a device record, or null when the record carries none.
const char* SerialOf(const CameraDevInfo* device) {
    // Callers use the result as a C string, so a terminator must exist inside the field; without
    // one the record counts as having no serial number.
    if (memchr(device->serialNumber, '\0', sizeof device->serialNumber) == nullptr) return nullptr;
    return device->serialNumber;
}

// The sizes copied are those of the record's fields, so each array in the configuration must be at
// least as long. `index` is the camera's place in the library's table, not in the caller's list:
// when camera 0 is removed, the first record listed carries instance 1.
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
    EnsureLibraryLoaded();
    StartLibraryThread();
    // The settings window speaks English whatever the language.
    RecordCall(kSimEntry_CameraSdkInit, 0, "%d", language);
    return 0;
}

SIMCAM_ENTRY CameraEnumerateDevice(CameraDevInfo* list, int* count) {
    EnsureLibraryLoaded();
    // Saved before *count is overwritten, so that the log shows the room the caller offered rather
    // than the number found.
    int capacity = count ? *count : 0;
    int result;
    // A null list is accepted with a capacity of 0; the loop then stores nothing and *count
    // becomes 0.
    if (count == nullptr || (list == nullptr && capacity > 0)) {
        result = SIMCAM_STATUS_INVALID_ARGUMENT;
    } else {
        LockLibraryShared();
        LibraryFaults faults = CurrentLibraryFaults();
        int limit = capacity;
        // A negative limit means no limit. A limit of 1 with room for 4 lists one camera.
        if (faults.enumerateLimit >= 0 && faults.enumerateLimit < limit) limit = faults.enumerateLimit;
        int filled = 0;
        for (int i = 0; i < CameraCount() && filled < limit; ++i) {
            SimCamera* camera = CameraAt(i);
            AcquireSRWLockShared(&camera->lock);
            // `filled` advances only for cameras still present, so the list has no gaps where
            // removed ones are skipped.
            if (!IsRemoved(*camera)) FillDevInfo(camera->config, i, &list[filled++]);
            ReleaseSRWLockShared(&camera->lock);
        }
        UnlockLibraryShared();
        *count = filled;
        // A configured failure status is returned even though the list and *count have been filled
        // in.
        result = faults.enumerateStatus;
    }
    RecordCall(kSimEntry_CameraEnumerateDevice, result, "%s, %d", LoggedPointer(list), capacity);
    return result;
}

namespace {

// Runs `use` on the configured camera that the record names, with the camera
// locked; answers what `use` answers, or why there is no such camera.
template <typename Use>
int WithRecordedCamera(const CameraDevInfo* device, Use use) {
    // This check comes before any lock is taken, and it also refuses a record whose serial number
    // has no terminator.
    if (device == nullptr || SerialOf(device) == nullptr) return SIMCAM_STATUS_INVALID_ARGUMENT;
    // The library lock is taken before the camera's and released after it, the same order as in
    // CameraEnumerateDevice; reversing it in one place could deadlock. `use` runs with both held,
    // so it must not lock this camera again.
    LockLibraryShared();
    SimCamera* camera = FindCameraBySerial(SerialOf(device));
    int result = SIMCAM_STATUS_NO_DEVICE;
    if (camera != nullptr) {
        AcquireSRWLockExclusive(&camera->lock);
        result = use(camera);
        ReleaseSRWLockExclusive(&camera->lock);
    }
    UnlockLibraryShared();
    return result;
}

}  // namespace

SIMCAM_ENTRY CameraIsOpened(CameraDevInfo* device, int* opened) {
    EnsureLibraryLoaded();
    // *opened is written only on success; a removed or unknown camera leaves it untouched. A
    // camera opened by another process also counts as open, since IsOpenAnywhere looks for the
    // named marker.
    int result = opened == nullptr ? SIMCAM_STATUS_INVALID_ARGUMENT : WithRecordedCamera(device, [&](SimCamera* camera) {
        if (IsRemoved(*camera)) return SIMCAM_STATUS_NO_DEVICE;
        *opened = IsOpenAnywhere(*camera) ? 1 : 0;
        return 0;
    });
    char label[40];
    DeviceLabel(device, label, sizeof label);
    RecordCall(kSimEntry_CameraIsOpened, result, "%s, %s", label, LoggedPointer(opened));
    return result;
}

SIMCAM_ENTRY CameraInit(CameraDevInfo* device, int paramLoadMode, int paramTeam, int* handle) {
    EnsureLibraryLoaded();
    // A driver that takes its time to open the device, holding nothing meanwhile.
    int delayMs = 0;
    WithRecordedCamera(device, [&](SimCamera* camera) {
        delayMs = camera->config.faults.initMs;
        return 0;
    });
    if (delayMs > 0) Sleep(static_cast<DWORD>(delayMs));
    int result = handle == nullptr ? SIMCAM_STATUS_INVALID_ARGUMENT
                                   : WithRecordedCamera(device, [&](SimCamera* camera) { return OpenCamera(camera, handle); });
    char label[40];
    DeviceLabel(device, label, sizeof label);
    RecordCall(kSimEntry_CameraInit, result, "%s, %d, %d, %s", label, paramLoadMode, paramTeam, LoggedPointer(handle));
    return result;
}

SIMCAM_ENTRY CameraUnInit(int handle) {
    EnsureLibraryLoaded();
    // CloseCamera finds and locks the camera by handle itself, so it is called here with no lock
    // held. A handle that matches no open camera comes back as the invalid-handle status.
    int result = CloseCamera(handle);
    RecordCall(kSimEntry_CameraUnInit, result, "%d", handle);
    return result;
}

SIMCAM_ENTRY CameraGetCapability(int handle, CameraCapability* capability) {
    EnsureLibraryLoaded();
    // The status narrows step by step: invalid argument for a null record, then invalid handle
    // until the camera is found, then 0.
    int result = SIMCAM_STATUS_INVALID_ARGUMENT;
    if (capability != nullptr) {
        SimCamera* camera = LockCamera(handle);
        result = SIMCAM_STATUS_INVALID_HANDLE;
        if (camera != nullptr) {
            // Only the size is copied under the lock; the caller's record is filled after the
            // unlock. Fields other than the two frame sides are left zero.
            FrameSize largest = AdvertisedLargest(camera->config);
            UnlockCamera(camera);
            memset(capability, 0, sizeof *capability);
            capability->largestFrameWidth = largest.width;
            capability->largestFrameHeight = largest.height;
            result = 0;
        }
    }
    RecordCall(kSimEntry_CameraGetCapability, result, "%d, %s", handle, LoggedPointer(capability));
    return result;
}
