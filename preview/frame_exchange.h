// The frames the capture thread hands to the transfers: the frame buffer with
// the newest processed image and the size of that image, the work buffer the
// next frame is processed into, the lock between the two sides and the
// transfers' request that the capture thread pause.
//
// The capture thread processes each frame into the work buffer with no lock
// held and publishes it by swapping the two buffers under the lock, so a
// transfer copying the frame buffer waits at most for a pointer swap, never
// for the library's processing of a whole frame.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "camera/camera_records.h"
#include "fill_frame.h"

class FrameExchange {
public:
    FrameExchange();
    ~FrameExchange();
    FrameExchange(const FrameExchange&) = delete;
    FrameExchange& operator=(const FrameExchange&) = delete;

    // Both buffers, sized for the largest frame the camera delivers with room
    // to spare so that no frame ever needs an allocation; what was there
    // before is freed first. False when the frame buffer cannot be had;
    // without a work buffer the capture thread processes under the lock.
    bool Allocate(int32_t maxFrameWidth, int32_t maxFrameHeight);
    // Frees both buffers; no image is held after it.
    void Release();

    // Whether a frame of this size may be processed into the buffers: within
    // the largest size they were allocated for.
    bool Fits(const FrameHead& head) const;
    bool HasFrameBuffer() const { return frameBuffer_ != nullptr; }

    // Where the capture thread processes the next frame outside the lock;
    // null without a work buffer. Only the capture thread touches it.
    uint8_t* WorkBuffer() const { return workBuffer_; }
    // Makes the work buffer, which holds a processed frame of `head`'s size,
    // the frame buffer.
    void Publish(const FrameHead& head);

    // Runs `process(frameBuffer)` under the lock; the frame buffer then holds
    // an image of `head`'s size when it returns true and none otherwise. With
    // `copyTo`, the new image is copied there before the lock is left.
    template <typename Process>
    bool ProcessUnderLock(const FrameHead& head, Process process, const FrameDest* copyTo = nullptr) {
        EnterCriticalSection(&lock_);
        const bool processed = frameBuffer_ != nullptr && process(frameBuffer_);
        frameWidth_ = processed ? head.width : 0;
        frameHeight_ = processed ? head.height : 0;
        if (processed && copyTo != nullptr) WriteFrame(frameBuffer_, head.width, head.height, *copyTo);
        LeaveCriticalSection(&lock_);
        return processed;
    }

    // Copies the image of the frame buffer into `dest`; false, copying
    // nothing, when there is none or it does not fit `dest`.
    bool CopyLatest(const FrameDest& dest);

    // A transfer that fetches its own frame keeps the capture thread out of
    // the camera's frames meanwhile.
    void PauseCapture() { pauseCapture_.store(1); }
    void ResumeCapture() { pauseCapture_.store(0); }
    bool CapturePaused() const { return pauseCapture_.load() != 0; }

private:
    CRITICAL_SECTION lock_;
    uint8_t* frameBuffer_ = nullptr;
    uint8_t* workBuffer_ = nullptr;
    // The size of the image in frameBuffer_, changed only together with it
    // under lock_; 0 while it holds none.
    int32_t frameWidth_ = 0;
    int32_t frameHeight_ = 0;
    int32_t maxFrameWidth_ = 0;
    int32_t maxFrameHeight_ = 0;
    std::atomic<int32_t> pauseCapture_{0};
};

// What a transfer's copy needs to know of the live capture.
struct LiveCapture {
    int camera;           // the open camera's handle
    bool processedOne;    // the capture thread has published a frame
    bool drawOverlay;     // a frame fetched here gets the overlay the preview shows
};

// Copies the newest published frame, or, before the first, pauses the
// capture thread and fetches and processes one from the camera into the
// frame buffer. Fails, copying nothing, when the frame does not fit `dest`.
bool CopyOrFetchFrame(FrameExchange& exchange, const LiveCapture& capture, const FrameDest& dest);
