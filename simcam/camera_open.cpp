// Opening and closing a camera, and the named kernel object that tells every
// process in the session that a camera is open.
#include <cstdio>
#include <cstdlib>

#include "library_state.h"
#include "settings_window.h"
#include "sim_camera.h"
#include "simcam_status.h"

namespace {

void MarkerName(const SimCamera& camera, char* name, size_t size) {
    // Serial numbers hold only letters, digits, '.', '-' and '_' (sim_config.cpp).
    snprintf(name, size, "Local\\VXCAMSDK.SimCam.Open.%s", camera.config.serial);
}

FrameSize Larger(FrameSize a, FrameSize b) {
    return {a.width > b.width ? a.width : b.width, a.height > b.height ? a.height : b.height};
}

// The largest frame sides the camera can be asked for before it opens.
FrameSize FrameSidesNeeded(const CameraConfig& config) {
    FrameSize sides = Larger(AdvertisedLargest(config), config.faults.oversize);
    for (int i = 0; i < config.resolutionCount; ++i) sides = Larger(sides, config.resolutions[i].size);
    return sides;
}

void FreeMemory(SimCamera* camera) {
    free(camera->frameMemory);
    free(camera->painterMemory);
    free(camera->paintMemory);
    camera->frameMemory = camera->painterMemory = camera->paintMemory = nullptr;
    camera->slotBytes = camera->paintBytes = 0;
    camera->capacity = FrameSize{};
}

// Sizes the frame ring, the painter rows and the display copy for `sides`,
// with room for an oversize fault of up to twice that area set while open.
bool ReserveMemory(SimCamera* camera, FrameSize sides) {
    if (camera->frameMemory != nullptr && sides.width <= camera->capacity.width &&
        sides.height <= camera->capacity.height)
        return true;
    // A frame may still be on its way to the screen from a closed session.
    AcquireSRWLockExclusive(&camera->paintLock);
    FreeMemory(camera);
    size_t area = static_cast<size_t>(sides.width) * sides.height;
    camera->slotBytes = 2 * area;
    // Rows of a display copy are padded to 4 bytes: at most 3 more per row.
    camera->paintBytes = 3 * camera->slotBytes + 3 * static_cast<size_t>(kMaxFrameSide) * 2;
    camera->frameMemory = static_cast<uint8_t*>(malloc(kFrameSlots * camera->slotBytes));
    camera->painterMemory = static_cast<uint8_t*>(malloc(RawPainterBytes(2 * sides.width)));
    camera->paintMemory = static_cast<uint8_t*>(malloc(camera->paintBytes));
    if (camera->frameMemory == nullptr || camera->painterMemory == nullptr || camera->paintMemory == nullptr) {
        FreeMemory(camera);
        ReleaseSRWLockExclusive(&camera->paintLock);
        return false;
    }
    camera->capacity = sides;
    ReleaseSRWLockExclusive(&camera->paintLock);
    return true;
}

}  // namespace

bool FitsCapacity(const SimCamera& camera, FrameSize size) {
    return size.width <= 2 * camera.capacity.width && static_cast<size_t>(size.width) * size.height <= camera.slotBytes;
}

bool IsOpenAnywhere(const SimCamera& camera) {
    if (camera.handle != 0) return true;
    char name[96];
    MarkerName(camera, name, sizeof name);
    HANDLE marker = OpenMutexA(SYNCHRONIZE, FALSE, name);
    if (marker == nullptr) return false;
    CloseHandle(marker);
    return true;
}

int OpenCamera(SimCamera* camera, int* handle) {
    if (IsRemoved(*camera)) return SIMCAM_STATUS_NO_DEVICE;
    if (camera->config.faults.initStatus != 0) return camera->config.faults.initStatus;
    if (camera->handle != 0) return CAMERA_STATUS_DEVICE_IS_OPENED;
    char name[96];
    MarkerName(*camera, name, sizeof name);
    HANDLE marker = CreateMutexA(nullptr, FALSE, name);
    if (marker == nullptr) return SIMCAM_STATUS_FAILED;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(marker);
        return CAMERA_STATUS_DEVICE_IS_OPENED;
    }
    if (!ReserveMemory(camera, FrameSidesNeeded(camera->config))) {
        CloseHandle(marker);
        return SIMCAM_STATUS_FAILED;
    }
    InitRawPainter(&camera->painter, camera->painterMemory, 2 * camera->capacity.width);
    for (int i = 0; i < kFrameSlots; ++i) {
        camera->slots[i].state = SlotState::Free;
        camera->slots[i].data = camera->frameMemory + i * camera->slotBytes;
        camera->slots[i].head = FrameHead{};
    }
    camera->openMarker = marker;
    camera->resolution = camera->config.defaultResolution;
    camera->sensor = SensorLevels{};
    camera->sensor.exposure = camera->config.exposure;
    camera->crossLine = camera->config.crossLine;
    camera->stopped = false;
    camera->produced = camera->delivered = camera->lost = 0;
    camera->openTick = GetTickCount();
    camera->displayWindow = nullptr;
    camera->displayWidth = camera->displayHeight = 0;
    camera->settingsWindow = nullptr;
    camera->handle = NewHandle(camera->index);
    *handle = camera->handle;
    return 0;
}

int CloseCamera(int handle) {
    SimCamera* camera = LockCamera(handle);
    if (camera == nullptr) return SIMCAM_STATUS_INVALID_HANDLE;
    HANDLE producer = camera->producer, stop = camera->producerStop;
    HWND settings = camera->settingsWindow;
    HANDLE marker = camera->openMarker;
    camera->producer = camera->producerStop = nullptr;
    camera->settingsWindow = nullptr;
    camera->openMarker = nullptr;
    camera->displayWindow = nullptr;
    camera->handle = 0;
    for (FrameSlot& slot : camera->slots) slot.state = SlotState::Free;
    // Readers waiting for a frame see the closed handle and return.
    WakeAllConditionVariable(&camera->frameReady);
    UnlockCamera(camera);
    EndProducer(producer, stop);
    if (settings != nullptr) DestroySettingsWindow(settings);
    CloseHandle(marker);
    return 0;
}
