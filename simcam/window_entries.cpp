// The simulated operations of the display window and the settings window.
#include <windows.h>

#include <cstring>

#include "call_log.h"
#include "entry_common.h"
#include "library_state.h"
#include "settings_window.h"
#include "sim_camera.h"
#include "simcam_status.h"

// Ties a camera to the window it paints in and to its settings window, both kept as fields of the
// camera and touched only under its lock. The settings window has to be created before it can be
// shown or switched to a page; until then those calls answer SIMCAM_STATUS_NO_SETTINGS. Work on
// the settings window itself is done with the lock released, from a window handle or a copy of the
// settings taken while it was held.
SIMCAM_ENTRY CameraDisplayInit(int handle, HWND window) {
    EnsureLibraryLoaded();
    int result = SIMCAM_STATUS_INVALID_ARGUMENT;
    if (window != nullptr) {
        SimCamera* camera = LockCamera(handle);
        result = SIMCAM_STATUS_INVALID_HANDLE;
        if (camera != nullptr) {
            camera->displayWindow = window;
            RECT client;
            // The client area is only a default: a nonzero width set earlier is kept, also when
            // another window is given. A client rectangle starts at 0, 0, so right and bottom are
            // its width and height.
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
    // Both limits are inclusive, 0 to 32768. A width of 0 makes the next CameraDisplayInit measure
    // the window again.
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

SIMCAM_ENTRY CameraCreateSettingPage(int handle, HWND parent, char* title, void* callback, void* context,
                                     uint32_t pageMask) {
    EnsureLibraryLoaded();
    // Holds at most 63 characters of the title, two quotes and the terminator, 66 bytes in all.
    // Anything but printable ASCII becomes '?', so a line break in the title cannot split the log
    // line.
    char shown[80] = "null";
    if (title != nullptr) {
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
        // The whole array is copied, sized by the destination; resolutionCount tells how many
        // entries count.
        memcpy(content.resolutions, camera->config.resolutions, sizeof content.resolutions);
        content.resolution = camera->resolution;
        content.sensor = camera->sensor;
        content.crossLine = camera->crossLine;
        content.frameRate = camera->config.frameRate;
        previous = camera->settingsWindow;
        // Detached under the lock, so that another call cannot pick up the old window from the
        // camera while it is being destroyed.
        camera->settingsWindow = nullptr;
        result = camera->config.faults.settingsStatus;
        // An injected failure puts the old window back, and it stays usable.
        if (result != 0) camera->settingsWindow = previous;
        UnlockCamera(camera);
    }
    if (result == 0) {
        // Destroying a window runs its window procedure before returning, hence no lock is held
        // here. If creation then fails, the camera is left without a settings window.
        if (previous != nullptr) DestroySettingsWindow(previous);
        HWND window = CreateSettingsWindow(parent, title, content);
        if (window == nullptr) {
            result = SIMCAM_STATUS_FAILED;
        } else if ((camera = LockCamera(handle)) != nullptr) {
            // The camera is looked up afresh because it may have been closed while no lock was
            // held.
            camera->settingsWindow = window;
            UnlockCamera(camera);
        } else {
            // Closed in the meantime: no camera can take the new window over, so it is destroyed
            // here.
            DestroySettingsWindow(window);
            result = SIMCAM_STATUS_INVALID_HANDLE;
        }
    }
    RecordCall(kSimEntry_CameraCreateSettingPage, result, "%d, %s, %s, %s, %s, 0x%08X", handle,
               parent ? "hwnd" : "null", shown, LoggedPointer(callback), LoggedPointer(context), pageMask);
    return result;
}

namespace {

// The settings window of an open camera, or a status why there is none.
int SettingsWindowOf(int handle, HWND* window) {
    // On a bad handle `*window` is not written, which is why callers preset it to null.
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
    // A page is tried only once a window was found, so a missing window is reported before a bad
    // page.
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
