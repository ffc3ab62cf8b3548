// The stream of an open camera: a producer thread paints frames at the
// camera's frame rate into a preallocated ring, and readers take the newest
// one, hold it while they process it, and hand it back.
#include <new>

#include "library_state.h"
#include "sim_camera.h"
#include "simcam_status.h"

namespace {

// Allocated by PlayCamera, then copied and deleted by the producer thread. The handle lets the
// thread notice that its camera was closed or reopened; the running thread also closes the stop
// event.
struct ProducerStart {
    SimCamera* camera;
    int handle;
    HANDLE stop;
    double periodMs;
};

double NowMs() {
    // The counter frequency is fixed while the system runs, so it is queried only once.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Frees the frame waiting to be taken, if any: it will never be delivered.
void DropReadyFrame(SimCamera* camera) {
    for (FrameSlot& slot : camera->slots) {
        if (slot.state != SlotState::Ready) continue;
        slot.state = SlotState::Free;
        ++camera->lost;
    }
}

// One tick of the stream: reserves a free slot under the lock, paints it unlocked so readers are
// not held up, then locks again to publish it. The checks are repeated after painting, because the
// camera may have been closed meanwhile.
void ProduceFrame(SimCamera* camera, int handle) {
    AcquireSRWLockExclusive(&camera->lock);
    if (camera->handle != handle) {
        ReleaseSRWLockExclusive(&camera->lock);
        return;
    }
    UpdateRemoval(camera);
    if (camera->removed) {
        DropReadyFrame(camera);
        ReleaseSRWLockExclusive(&camera->lock);
        return;
    }
    const CameraFaults& faults = camera->config.faults;
    // A negative value means no stall. With stallAfter at 3, frames 1 to 3 are produced and later
    // ticks return before counting, so neither the total nor the losses grow.
    if (faults.stallAfter >= 0 && camera->produced >= static_cast<uint32_t>(faults.stallAfter)) {
        ReleaseSRWLockExclusive(&camera->lock);
        return;
    }
    uint32_t sequence = ++camera->produced;
    FrameSlot* slot = nullptr;
    for (FrameSlot& candidate : camera->slots)
        if (candidate.state == SlotState::Free) slot = &candidate;
    // Readers hold the slots or they are otherwise in use. The frame has already been counted as
    // produced, so it is entered as lost and its sequence number is skipped.
    if (slot == nullptr) {
        ++camera->lost;
        ReleaseSRWLockExclusive(&camera->lock);
        return;
    }
    FrameSize size = CurrentFrameSize(*camera);
    const SensorLevels sensor = camera->sensor;
    // Marks the slot as taken while the lock is released; readers accept only ready slots and
    // ReleaseFrame only held ones.
    slot->state = SlotState::Filling;
    ReleaseSRWLockExclusive(&camera->lock);

    bool painted = PaintRawFrame(&camera->painter, slot->data, size.width, size.height, sequence, sensor);

    AcquireSRWLockExclusive(&camera->lock);
    if (camera->handle == handle && slot->state == SlotState::Filling) {
        if (painted) {
            // Must come before this slot becomes ready, or the new frame would be dropped too. It
            // leaves at most one frame waiting, the newest.
            DropReadyFrame(camera);
            slot->head = FrameHead{};
            slot->head.mediaType = SIMCAM_MEDIA_BAYER_RG8;
            slot->head.byteCount = static_cast<uint32_t>(size.width) * static_cast<uint32_t>(size.height);
            slot->head.width = size.width;
            slot->head.height = size.height;
            slot->head.reserved[0] = sequence;
            slot->head.reserved[1] = GetTickCount() - camera->openTick;
            slot->state = SlotState::Ready;
            WakeAllConditionVariable(&camera->frameReady);
        } else {
            slot->state = SlotState::Free;
            ++camera->lost;
        }
    }
    ReleaseSRWLockExclusive(&camera->lock);
}

DWORD WINAPI ProducerMain(void* parameter) {
    ProducerStart start = *static_cast<ProducerStart*>(parameter);
    delete static_cast<ProducerStart*>(parameter);
    // Deadlines advance by whole periods instead of from the end of each frame, so the time spent
    // painting does not slow the rate.
    double next = NowMs() + start.periodMs;
    for (;;) {
        double wait = next - NowMs();
        DWORD waitMs = wait > 0 ? static_cast<DWORD>(wait + 0.5) : 0;
        if (WaitForSingleObject(start.stop, waitMs) == WAIT_OBJECT_0) break;
        ProduceFrame(start.camera, start.handle);
        next += start.periodMs;
        // After a stall of the whole process, carry on at the frame rate rather than in a burst.
        double now = NowMs();
        // At a period of 40 ms, being 100 ms behind is made up with frames in quick succession,
        // while being 130 ms behind restarts the schedule from now.
        if (now - next > 3 * start.periodMs) next = now;
    }
    CloseHandle(start.stop);
    return 0;
}

}  // namespace

// Ends a producer thread that the caller took out of its camera under the
// camera lock, so that each thread is ended by one caller only.
void EndProducer(HANDLE producer, HANDLE stop) {
    // The stream was not running, or another caller has already taken its thread.
    if (producer == nullptr) return;
    SetEvent(stop);
    // The caller must not hold the camera lock: the thread may need it to finish its frame, and
    // both would wait forever. The stop event is closed by the thread itself, so only the thread
    // handle is closed below.
    WaitForSingleObject(producer, INFINITE);
    CloseHandle(producer);
}

// On success the camera is returned with its lock held exclusively and the caller must unlock it;
// on null no lock is held. Handles 1 and 1 + kMaxCameras lead to the same camera, so the
// comparison under the lock is what rejects a handle from an earlier opening.
SimCamera* LockCamera(int handle) {
    if (handle <= 0) return nullptr;
    SimCamera* camera = CameraAt((handle - 1) % kMaxCameras);
    AcquireSRWLockExclusive(&camera->lock);
    if (camera->handle == handle) return camera;
    ReleaseSRWLockExclusive(&camera->lock);
    return nullptr;
}

void UnlockCamera(SimCamera* camera) { ReleaseSRWLockExclusive(&camera->lock); }

bool IsRemoved(const SimCamera& camera) { return camera.removed; }

// A negative value means the camera is never removed. With removeAfter at 5, the producer paints
// five frames and finds the camera removed at its sixth tick. The caller must hold the camera
// lock.
void UpdateRemoval(SimCamera* camera) {
    int after = camera->config.faults.removeAfter;
    camera->removed = after >= 0 && camera->produced >= static_cast<uint32_t>(after);
}

// A configured oversize replaces the size of the selected resolution. The resolution index is used
// unchecked, so whoever sets it must keep it in range.
FrameSize CurrentFrameSize(const SimCamera& camera) {
    if (camera.config.faults.oversize.width > 0) return camera.config.faults.oversize;
    return DeliveredSize(camera.config.resolutions[camera.resolution]);
}

int PlayCamera(int handle) {
    SimCamera* camera = LockCamera(handle);
    if (camera == nullptr) return SIMCAM_STATUS_INVALID_HANDLE;
    int result = 0;
    if (IsRemoved(*camera)) {
        result = SIMCAM_STATUS_DEVICE_LOST;
    } else if (camera->producer == nullptr) {
        // The period follows from the frame rate: 25 frames per second give 40 ms.
        ProducerStart* start =
            new (std::nothrow) ProducerStart{camera, handle, nullptr, 1000.0 / camera->config.frameRate};
        HANDLE stop = start ? CreateEventA(nullptr, TRUE, FALSE, nullptr) : nullptr;
        HANDLE thread = nullptr;
        if (stop != nullptr) {
            // Must be set before the thread starts, since the thread copies the structure and
            // deletes it at once.
            start->stop = stop;
            thread = CreateThread(nullptr, 0, ProducerMain, start, 0, nullptr);
        }
        if (thread == nullptr) {
            // The thread never ran, so the event and the structure still belong to this function.
            if (stop != nullptr) CloseHandle(stop);
            delete start;
            result = SIMCAM_STATUS_FAILED;
        } else {
            camera->producer = thread;
            camera->producerStop = stop;
            camera->stopped = false;
        }
    }
    UnlockCamera(camera);
    return result;
}

int StopCamera(int handle) {
    SimCamera* camera = LockCamera(handle);
    if (camera == nullptr) return SIMCAM_STATUS_INVALID_HANDLE;
    // Taking both handles out under the lock means a second caller finds null and does not wait
    // for or close the same thread.
    HANDLE producer = camera->producer, stop = camera->producerStop;
    camera->producer = camera->producerStop = nullptr;
    camera->stopped = true;
    // Readers in GetFrame wake, see the stopped flag and return instead of waiting out their time.
    WakeAllConditionVariable(&camera->frameReady);
    UnlockCamera(camera);
    // Only after unlocking, because the producer needs the camera lock to complete a frame it has
    // begun.
    EndProducer(producer, stop);
    return 0;
}

int GetFrame(int handle, FrameHead* head, uint8_t** raw, uint32_t waitMs) {
    SimCamera* camera = LockCamera(handle);
    if (camera == nullptr) return SIMCAM_STATUS_INVALID_HANDLE;
    if (const int hangMs = camera->config.faults.fetchHangMs; hangMs > 0) {
        // A driver stuck in the wait: neither CameraStop nor CameraUnInit ends it.
        UnlockCamera(camera);
        Sleep(static_cast<DWORD>(hangMs));
        return CAMERA_STATUS_TIMEOUT;
    }
    DWORD start = GetTickCount();
    for (;;) {
        // Checked on every pass, because the wait below releases the lock and the camera can be
        // closed or reopened in that time.
        if (camera->handle != handle) {
            // Closed while waiting: the lock is still ours, the camera no longer.
            ReleaseSRWLockExclusive(&camera->lock);
            return SIMCAM_STATUS_INVALID_HANDLE;
        }
        bool removed = IsRemoved(*camera);
        if (!removed) {
            // Looked at before the stopped flag, so a frame that was ready when the stream stopped
            // can still be taken.
            for (FrameSlot& slot : camera->slots) {
                if (slot.state != SlotState::Ready) continue;
                slot.state = SlotState::Held;
                *head = slot.head;
                *raw = slot.data;
                ++camera->delivered;
                UnlockCamera(camera);
                return 0;
            }
        }
        // A removed camera is reported only when the stream is stopped or the wait has run out,
        // not on the first pass.
        int failure = removed ? SIMCAM_STATUS_DEVICE_LOST : CAMERA_STATUS_TIMEOUT;
        if (camera->stopped) {
            UnlockCamera(camera);
            return failure;
        }
        // Unsigned subtraction stays right when the tick count wraps around. With waitMs at 0 the
        // first pass returns without waiting.
        DWORD elapsed = GetTickCount() - start;
        if (waitMs != INFINITE && elapsed >= waitMs) {
            UnlockCamera(camera);
            return failure;
        }
        DWORD remaining = waitMs == INFINITE ? INFINITE : waitMs - elapsed;
        // The result is not needed: after a wake, a spurious wake or a timeout, the loop checks
        // everything again and waits only for the time that remains.
        SleepConditionVariableSRW(&camera->frameReady, &camera->lock, remaining, 0);
    }
}

int ReleaseFrame(int handle, const uint8_t* raw) {
    SimCamera* camera = LockCamera(handle);
    if (camera == nullptr) return SIMCAM_STATUS_INVALID_HANDLE;
    int result = SIMCAM_STATUS_NOT_HELD;
    for (FrameSlot& slot : camera->slots) {
        // Only a held slot matches, so giving the same frame back twice yields the not-held status
        // the second time.
        if (slot.state != SlotState::Held || slot.data != raw) continue;
        slot.state = SlotState::Free;
        result = 0;
        break;
    }
    UnlockCamera(camera);
    return result;
}

// The caller must hold the camera lock, as ProcessFrame does, since the slots change under it.
int HeldFrameSize(SimCamera* camera, const uint8_t* raw, FrameSize* size) {
    for (const FrameSlot& slot : camera->slots) {
        if (slot.state != SlotState::Held || slot.data != raw) continue;
        *size = FrameSize{slot.head.width, slot.head.height};
        return 0;
    }
    return SIMCAM_STATUS_NOT_HELD;
}

void SetCameraResolution(int handle, int resolution) {
    SimCamera* camera = LockCamera(handle);
    if (camera == nullptr) return;
    // An index out of range is ignored, which keeps the unchecked lookup in CurrentFrameSize
    // valid. A frame already being painted keeps its old size.
    if (resolution >= 0 && resolution < camera->config.resolutionCount) camera->resolution = resolution;
    UnlockCamera(camera);
}

void SetCameraSensor(int handle, SensorSetting setting, int value) {
    struct Target {
        int SensorLevels::*member;
        int low, high;
    };
    // Indexed by the numeric value of the setting, so the rows must stay in the order of the
    // SensorSetting enumeration.
    static const Target kTargets[] = {{&SensorLevels::exposure, kMinExposure, kMaxExposure},
                                      {&SensorLevels::gain, kMinGain, kMaxGain},
                                      {&SensorLevels::red, kMinColourGain, kMaxColourGain},
                                      {&SensorLevels::green, kMinColourGain, kMaxColourGain},
                                      {&SensorLevels::blue, kMinColourGain, kMaxColourGain}};
    const Target& target = kTargets[static_cast<int>(setting)];
    // A value outside the limits is ignored, not clamped, and the previous level stays in force.
    if (value < target.low || value > target.high) return;
    SimCamera* camera = LockCamera(handle);
    if (camera == nullptr) return;
    camera->sensor.*target.member = value;
    UnlockCamera(camera);
}

void SetCameraCrossLine(int handle, bool on) {
    SimCamera* camera = LockCamera(handle);
    if (camera == nullptr) return;
    camera->crossLine = on;
    UnlockCamera(camera);
}

void ForgetSettingsWindow(int handle, HWND window) {
    SimCamera* camera = LockCamera(handle);
    if (camera == nullptr) return;
    // A late call for a window that has since been replaced must not detach the newer one.
    if (camera->settingsWindow == window) camera->settingsWindow = nullptr;
    UnlockCamera(camera);
}
