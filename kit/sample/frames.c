/* The frame stream: frames are painted when fetched, at the frame rate
 * counted from CameraPlay, into one of two slots the caller holds until it
 * releases them. Nothing is allocated per frame. */
#include <string.h>

#include "sample_camera.h"

int VXCAM_API CameraPlay(int handle) {
    int status = SAMPLE_STATUS_INVALID_HANDLE;
    AcquireSRWLockExclusive(&g_sampleCamera.lock);
    if (SampleIsOpen(handle)) {
        if (!g_sampleCamera.playing) {
            g_sampleCamera.playing = 1;
            g_sampleCamera.stopped = 0;
            g_sampleCamera.playStartMs = GetTickCount64();
            g_sampleCamera.framesSincePlay = 0;
        }
        status = CAMERA_STATUS_SUCCESS;
    }
    ReleaseSRWLockExclusive(&g_sampleCamera.lock);
    WakeAllConditionVariable(&g_sampleCamera.changed);
    return status;
}

int VXCAM_API CameraStop(int handle) {
    int status = SAMPLE_STATUS_INVALID_HANDLE;
    AcquireSRWLockExclusive(&g_sampleCamera.lock);
    if (SampleIsOpen(handle)) {
        g_sampleCamera.playing = 0;
        g_sampleCamera.stopped = 1;
        status = CAMERA_STATUS_SUCCESS;
    }
    ReleaseSRWLockExclusive(&g_sampleCamera.lock);
    WakeAllConditionVariable(&g_sampleCamera.changed);
    return status;
}

static ULONGLONG FrameDueMs(uint32_t frame) {
    return g_sampleCamera.playStartMs + (ULONGLONG)frame * 1000u / SAMPLE_FRAME_RATE;
}

static SampleFrameSlot* FreeSlot(void) {
    int slot;
    for (slot = 0; slot < SAMPLE_FRAME_SLOTS; ++slot)
        if (!g_sampleCamera.slots[slot].held) return &g_sampleCamera.slots[slot];
    return NULL;
}

/* Under the lock: the frame due now, painted into `slot`. A caller that came
 * late gets the current frame; the ones it missed count as lost. */
static void ProduceFrame(SampleFrameSlot* slot, ULONGLONG nowMs) {
    const uint32_t elapsed = (uint32_t)((nowMs - g_sampleCamera.playStartMs) * SAMPLE_FRAME_RATE / 1000u);
    const uint32_t current = elapsed > g_sampleCamera.framesSincePlay ? elapsed : g_sampleCamera.framesSincePlay;
    const uint32_t skipped = current - g_sampleCamera.framesSincePlay;
    g_sampleCamera.sequence += skipped;
    g_sampleCamera.statistic.total += (int32_t)skipped + 1;
    g_sampleCamera.statistic.lost += (int32_t)skipped;
    g_sampleCamera.statistic.captured += 1;
    g_sampleCamera.framesSincePlay = current + 1;
    SamplePatternPaint(slot->pixels, g_sampleCamera.sequence++);
    memset(&slot->head, 0, sizeof slot->head);
    slot->head.mediaType = SAMPLE_MEDIA_RGB24_TOP_DOWN;
    slot->head.byteCount = SAMPLE_FRAME_BYTES;
    slot->head.width = SAMPLE_WIDTH;
    slot->head.height = SAMPLE_HEIGHT;
    slot->held = 1;
}

/* Waits up to waitMs for the next frame. Before the first CameraPlay frames
 * may still come, so it waits; after CameraStop none will, so it answers at once. */
int VXCAM_API CameraGetImageBuffer(int handle, FrameHead* head, uint8_t** raw, uint32_t waitMs) {
    const ULONGLONG deadlineMs = GetTickCount64() + waitMs;
    int status = CAMERA_STATUS_TIMEOUT;
    if (head == NULL || raw == NULL) return SAMPLE_STATUS_BAD_ARGUMENT;
    AcquireSRWLockExclusive(&g_sampleCamera.lock);
    for (;;) {
        const ULONGLONG nowMs = GetTickCount64();
        ULONGLONG wakeMs = deadlineMs;
        if (!SampleIsOpen(handle)) {
            status = SAMPLE_STATUS_INVALID_HANDLE;
            break;
        }
        if (g_sampleCamera.stopped) break;
        if (g_sampleCamera.playing) {
            const ULONGLONG dueMs = FrameDueMs(g_sampleCamera.framesSincePlay);
            if (nowMs >= dueMs) {
                SampleFrameSlot* slot = FreeSlot();
                if (slot == NULL) {
                    status = SAMPLE_STATUS_FAILED;
                } else {
                    ProduceFrame(slot, nowMs);
                    *head = slot->head;
                    *raw = slot->pixels;
                    status = CAMERA_STATUS_SUCCESS;
                }
                break;
            }
            if (dueMs < wakeMs) wakeMs = dueMs;
        }
        if (nowMs >= deadlineMs) break;
        SleepConditionVariableSRW(&g_sampleCamera.changed, &g_sampleCamera.lock, (DWORD)(wakeMs - nowMs), 0);
    }
    ReleaseSRWLockExclusive(&g_sampleCamera.lock);
    return status;
}

/* Under the lock: the held slot whose pixels `raw` is, or null. */
static SampleFrameSlot* HeldSlot(const uint8_t* raw) {
    int slot;
    for (slot = 0; slot < SAMPLE_FRAME_SLOTS; ++slot)
        if (g_sampleCamera.slots[slot].held && g_sampleCamera.slots[slot].pixels == raw)
            return &g_sampleCamera.slots[slot];
    return NULL;
}

int VXCAM_API CameraReleaseImageBuffer(int handle, uint8_t* raw) {
    int status = SAMPLE_STATUS_INVALID_HANDLE;
    AcquireSRWLockExclusive(&g_sampleCamera.lock);
    if (SampleIsOpen(handle)) {
        SampleFrameSlot* slot = HeldSlot(raw);
        status = slot != NULL ? CAMERA_STATUS_SUCCESS : SAMPLE_STATUS_NOT_HELD;
        if (slot != NULL) slot->held = 0;
    }
    ReleaseSRWLockExclusive(&g_sampleCamera.lock);
    return status;
}

/* The raw frame turned into what the source takes: blue, green, red, bottom
 * row first. The slot stays the caller's until released, so the pixels are
 * read outside the lock. */
int VXCAM_API CameraImageProcess(int handle, uint8_t* raw, uint8_t* rgb, FrameHead* head) {
    const size_t rowBytes = (size_t)SAMPLE_WIDTH * 3;
    int status = SAMPLE_STATUS_INVALID_HANDLE;
    int y;
    if (raw == NULL || rgb == NULL || head == NULL) return SAMPLE_STATUS_BAD_ARGUMENT;
    AcquireSRWLockShared(&g_sampleCamera.lock);
    if (SampleIsOpen(handle)) status = HeldSlot(raw) != NULL ? CAMERA_STATUS_SUCCESS : SAMPLE_STATUS_NOT_HELD;
    ReleaseSRWLockShared(&g_sampleCamera.lock);
    if (status != CAMERA_STATUS_SUCCESS) return status;
    if (head->width != SAMPLE_WIDTH || head->height != SAMPLE_HEIGHT) return SAMPLE_STATUS_BAD_ARGUMENT;
    for (y = 0; y < SAMPLE_HEIGHT; ++y) {
        const uint8_t* from = raw + (size_t)y * rowBytes;
        uint8_t* to = rgb + (size_t)(SAMPLE_HEIGHT - 1 - y) * rowBytes;
        int x;
        for (x = 0; x < SAMPLE_WIDTH; ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    return CAMERA_STATUS_SUCCESS;
}

/* The camera draws no marks of its own. */
int VXCAM_API CameraImageOverlay(int handle, uint8_t* rgb, FrameHead* head) {
    (void)rgb;
    (void)head;
    return SampleCheckHandle(handle);
}

int VXCAM_API CameraGetFrameStatistic(int handle, FrameStatistic* statistic) {
    int status = SAMPLE_STATUS_INVALID_HANDLE;
    if (statistic == NULL) return SAMPLE_STATUS_BAD_ARGUMENT;
    AcquireSRWLockShared(&g_sampleCamera.lock);
    if (SampleIsOpen(handle)) {
        *statistic = g_sampleCamera.statistic;
        status = CAMERA_STATUS_SUCCESS;
    }
    ReleaseSRWLockShared(&g_sampleCamera.lock);
    return status;
}
