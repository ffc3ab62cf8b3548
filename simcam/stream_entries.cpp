// The simulated operations of the frame stream.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "call_log.h"
#include "entry_common.h"
#include "frame_output.h"
#include "library_state.h"
#include "sim_camera.h"
#include "simcam_status.h"

// Answers the calls of the frame stream by passing them to the camera behind the handle and
// logging the outcome. A frame is fetched with CameraGetImageBuffer, may then be processed,
// overlaid and painted, and goes back through CameraReleaseImageBuffer. Where a camera's fields
// are used here directly, a non-null LockCamera must be matched by UnlockCamera; null means a bad
// handle and leaves nothing to unlock. RecordCall comes last, after any lock taken here is
// released, and logs the status the caller receives.
SIMCAM_ENTRY CameraSetTriggerMode(int handle, int mode) {
    EnsureLibraryLoaded();
    SimCamera* camera = LockCamera(handle);
    int result = SIMCAM_STATUS_INVALID_HANDLE;
    if (camera != nullptr) {
        // Locking serves only to prove the handle open, so a bad handle outranks a bad mode: mode
        // 1 answers -2 on a closed handle and -3 on an open one.
        UnlockCamera(camera);
        // Only continuous capture is simulated.
        result = mode == 0 ? 0 : SIMCAM_STATUS_INVALID_ARGUMENT;
    }
    RecordCall(kSimEntry_CameraSetTriggerMode, result, "%d, %d", handle, mode);
    return result;
}

SIMCAM_ENTRY CameraPlay(int handle) {
    EnsureLibraryLoaded();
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
    // With either pointer null GetFrame is not entered, so no frame is handed out that the caller
    // could not name when releasing it.
    int result = head && raw ? GetFrame(handle, head, raw, waitMs) : SIMCAM_STATUS_INVALID_ARGUMENT;
    RecordCall(kSimEntry_CameraGetImageBuffer, result, "%d, %s, %s, %u", handle, LoggedPointer(head),
               LoggedPointer(raw), waitMs);
    return result;
}

SIMCAM_ENTRY CameraImageProcess(int handle, uint8_t* raw, uint8_t* rgb, FrameHead* head) {
    EnsureLibraryLoaded();
    // Null pointers are judged before the handle: a null `rgb` on a closed handle answers -3, not
    // -2.
    int result = raw && rgb && head ? ProcessFrame(handle, raw, rgb, head) : SIMCAM_STATUS_INVALID_ARGUMENT;
    RecordCall(kSimEntry_CameraImageProcess, result, "%d, %s, %s, %s", handle, LoggedPointer(raw), LoggedPointer(rgb),
               LoggedPointer(head));
    return result;
}

SIMCAM_ENTRY CameraImageOverlay(int handle, uint8_t* rgb, FrameHead* head) {
    EnsureLibraryLoaded();
    int result = rgb && head ? DrawOverlay(handle, rgb, head) : SIMCAM_STATUS_INVALID_ARGUMENT;
    RecordCall(kSimEntry_CameraImageOverlay, result, "%d, %s, %s", handle, LoggedPointer(rgb), LoggedPointer(head));
    return result;
}

SIMCAM_ENTRY CameraDisplayRGB24(int handle, uint8_t* rgb, FrameHead* head) {
    EnsureLibraryLoaded();
    int result = rgb && head ? PaintFrame(handle, rgb, head) : SIMCAM_STATUS_INVALID_ARGUMENT;
    RecordCall(kSimEntry_CameraDisplayRGB24, result, "%d, %s, %s", handle, LoggedPointer(rgb), LoggedPointer(head));
    return result;
}

SIMCAM_ENTRY CameraReleaseImageBuffer(int handle, uint8_t* raw) {
    EnsureLibraryLoaded();
    // `raw` is passed on unchecked, so the answer for a null buffer is left to ReleaseFrame.
    int result = ReleaseFrame(handle, raw);
    RecordCall(kSimEntry_CameraReleaseImageBuffer, result, "%d, %s", handle, LoggedPointer(raw));
    return result;
}

SIMCAM_ENTRY CameraGetImageResolution(int handle, ImageResolution* resolution) {
    EnsureLibraryLoaded();
    int result = SIMCAM_STATUS_INVALID_ARGUMENT;
    if (resolution != nullptr) {
        SimCamera* camera = LockCamera(handle);
        result = SIMCAM_STATUS_INVALID_HANDLE;
        if (camera != nullptr) {
            // An injected status wins over removal, and with either the caller's record stays
            // untouched.
            result = camera->config.faults.resolutionStatus;
            if (result == 0 && IsRemoved(*camera)) result = SIMCAM_STATUS_DEVICE_LOST;
            if (result == 0) {
                const ResolutionConfig& current = camera->config.resolutions[camera->resolution];
                // Clearing the whole record first leaves pairs 1 and 2 at 0 x 0 when they are not
                // filled in below.
                memset(resolution, 0, sizeof *resolution);
                resolution->index = camera->resolution;
                snprintf(resolution->description, sizeof resolution->description, "%dx%d", current.size.width,
                         current.size.height);
                resolution->pairs[0] = {current.size.width, current.size.height};
                // For a size of 1600 x 1200 with an 800 x 600 region of interest, pair 2 normally
                // reads 800, 600. With reportSizeOnly the caller sees just 1600, 1200, although
                // DeliveredSize still names 800 x 600.
                if (!camera->config.faults.reportSizeOnly) {
                    resolution->pairs[1] = {current.binning.width, current.binning.height};
                    resolution->pairs[2] = {current.roi.width, current.roi.height};
                }
            }
            UnlockCamera(camera);
        }
    }
    RecordCall(kSimEntry_CameraGetImageResolution, result, "%d, %s", handle, LoggedPointer(resolution));
    return result;
}

SIMCAM_ENTRY CameraGetFrameStatistic(int handle, FrameStatistic* statistic) {
    EnsureLibraryLoaded();
    int result = SIMCAM_STATUS_INVALID_ARGUMENT;
    if (statistic != nullptr) {
        SimCamera* camera = LockCamera(handle);
        result = SIMCAM_STATUS_INVALID_HANDLE;
        if (camera != nullptr) {
            // The three counts are copied under one lock. Removal and injected faults are not
            // consulted, so they do not keep an open handle from answering.
            statistic->total = static_cast<int32_t>(camera->produced);
            statistic->captured = static_cast<int32_t>(camera->delivered);
            statistic->lost = static_cast<int32_t>(camera->lost);
            UnlockCamera(camera);
            result = 0;
        }
    }
    RecordCall(kSimEntry_CameraGetFrameStatistic, result, "%d, %s", handle, LoggedPointer(statistic));
    return result;
}
