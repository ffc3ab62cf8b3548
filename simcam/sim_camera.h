// One simulated camera: its configuration, and while it is open its frame
// ring, the thread that fills it, its display window and settings window.
//
// Cameras live in a fixed table for the life of the process, so a thread that
// still holds a stale handle or a frame pointer never touches freed memory.
// Everything in a camera is guarded by its own lock; the library lock
// (library_state.h) is taken before a camera lock, never after.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "camera/camera_records.h"
#include "raw_frame.h"
#include "sim_config.h"

// One frame being painted, one ready and two held by the application (the
// capture thread and a transfer that fetches its own frame) at the same time.
constexpr int kFrameSlots = 4;

enum class SlotState { Free, Filling, Ready, Held };

struct FrameSlot {
    SlotState state = SlotState::Free;
    uint8_t* data = nullptr;
    FrameHead head = {};
};

struct SimCamera {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE frameReady = CONDITION_VARIABLE_INIT;
    int index = 0;
    CameraConfig config;
    bool removed = false;  // by the remove_after fault, seen at the frame tick after the last frame

    // While open (handle nonzero).
    int handle = 0;
    HANDLE openMarker = nullptr;  // named mutex that other processes see
    int resolution = 0;
    SensorLevels sensor;
    bool crossLine = true;
    bool stopped = false;  // CameraStop since the last CameraPlay: waits end at once
    uint32_t produced = 0;
    uint32_t delivered = 0;
    uint32_t lost = 0;
    DWORD openTick = 0;
    FrameSlot slots[kFrameSlots];
    HANDLE producer = nullptr;
    HANDLE producerStop = nullptr;
    HWND displayWindow = nullptr;
    int displayWidth = 0;
    int displayHeight = 0;
    HWND settingsWindow = nullptr;

    // Memory kept from one open to the next, grown at an open when too small.
    uint8_t* frameMemory = nullptr;
    size_t slotBytes = 0;
    FrameSize capacity;  // largest frame sides the memory was sized for
    uint8_t* painterMemory = nullptr;
    RawPainter painter;                // the producer thread's alone
    SRWLOCK paintLock = SRWLOCK_INIT;  // guards paintMemory while a frame is painted on screen
    uint8_t* paintMemory = nullptr;
    size_t paintBytes = 0;
};

// The camera whose open handle is `handle`, locked; null when there is none.
SimCamera* LockCamera(int handle);
void UnlockCamera(SimCamera* camera);

// Removed by the remove_after fault: gone from the list, no more frames.
bool IsRemoved(const SimCamera& camera);
// Brings the removal up to date with the fault and the frames produced.
void UpdateRemoval(SimCamera* camera);

// The frame size the camera delivers now (the oversize fault included).
FrameSize CurrentFrameSize(const SimCamera& camera);

// Whether an oversize fault of `size` fits the memory of the open camera.
bool FitsCapacity(const SimCamera& camera, FrameSize size);

// Opening and closing (camera_open.cpp). OpenCamera runs with the camera
// locked and answers a status; CloseCamera takes the lock itself.
int OpenCamera(SimCamera* camera, int* handle);
int CloseCamera(int handle);
bool IsOpenAnywhere(const SimCamera& camera);

// Streaming (frame_stream.cpp).
int PlayCamera(int handle);
// Ends a producer thread that the caller took out of its camera under the
// camera lock, so that each thread is ended by one caller only.
void EndProducer(HANDLE producer, HANDLE stop);
int StopCamera(int handle);
int GetFrame(int handle, FrameHead* head, uint8_t** raw, uint32_t waitMs);
int ReleaseFrame(int handle, const uint8_t* raw);
// The size of a frame the camera handed out and has not taken back yet, or
// SIMCAM_STATUS_NOT_HELD.
int HeldFrameSize(SimCamera* camera, const uint8_t* raw, FrameSize* size);

// Settings the settings window changes; ignored when the handle is stale.
void SetCameraResolution(int handle, int resolution);
enum class SensorSetting { Exposure, Gain, Red, Green, Blue };
void SetCameraSensor(int handle, SensorSetting setting, int value);
void SetCameraCrossLine(int handle, bool on);
// The settings window tells its camera that it is gone.
void ForgetSettingsWindow(int handle, HWND window);
