// The frames the capture thread hands to the transfers: the frame buffer with
// the newest processed image and the size of that image, the work buffer the
// next frame is processed into, the lock between the two sides, the
// transfers' request that the capture thread pause, and the workers the
// transfers' copies are spread over.
//
// The capture thread processes each frame into the work buffer with no lock
// held and publishes it by swapping the two buffers under the lock, so a
// transfer copying the frame buffer waits at most for a pointer swap, never
// for the library's processing of a whole frame.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "camera/camera_records.h"
#include "copy_workers.h"
#include "fill_frame.h"

// The status of a camera's open when its frame buffers cannot be had:
// outside any library's codes, so that it is told from theirs, and shown to
// the user as the library error kShownNoFrameBufferStatus.
constexpr int kStatusNoFrameBuffer = -0x7FFFFFFF;
constexpr int kShownNoFrameBufferStatus = -3;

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
    int32_t MaxFrameWidth() const { return maxFrameWidth_; }
    int32_t MaxFrameHeight() const { return maxFrameHeight_; }

    // Where the capture thread processes the next frame outside the lock;
    // null without a work buffer. Only the capture thread touches it.
    uint8_t* WorkBuffer() const { return workBuffer_; }
    // Makes the work buffer, which holds a processed frame of `head`'s size,
    // the frame buffer.
    void Publish(const FrameHead& head);
    // The capture thread is done with a frame from the camera, processed or
    // not: what a transfer waiting for the first frame waits for.
    void NoteFrameHandled() {
        if (!frameHandled_.load()) SignalFrameHandled();
    }

    // Runs `process(frameBuffer)` under the lock; the frame buffer then holds
    // an image of `head`'s size when it returns true and none otherwise. With
    // `then`, the new image is read before the lock is left.
    template <typename Process>
    bool ProcessUnderLock(const FrameHead& head, Process process, FrameReader* then = nullptr) {
        EnterCriticalSection(&lock_);
        const bool processed = frameBuffer_ != nullptr && process(frameBuffer_);
        frameWidth_ = processed ? head.width : 0;
        frameHeight_ = processed ? head.height : 0;
        if (processed) imageNumber_.fetch_add(1);
        const bool read = processed && (then == nullptr || then->Read(frameBuffer_, head.width, head.height));
        if (read && then != nullptr) NoteImageRead();
        LeaveCriticalSection(&lock_);
        if (processed) WakeNewerWaiters();
        return read;
    }

    // Hands the image of the frame buffer to `reader` under the lock; false,
    // reading nothing, when there is none or the reader does not want its size.
    // `seen` gets the size of the image it found there, 0 x 0 for none.
    bool ReadLatest(FrameReader& reader, FrameHead* seen = nullptr);
    // Copies the image of the frame buffer into `dest`, spread over the
    // workers; false, copying nothing, when there is none or it does not fit.
    bool CopyLatest(const FrameDest& dest);
    // A reader that copies into `dest` through this exchange's workers.
    class CopyInto;

    // Waits until the capture thread has handled its first frame since the
    // buffers were allocated, at most `ms`; true once it has.
    bool WaitForFirstFrame(uint32_t ms);
    bool HoldsImage();

    // The next transfer is of another image than the last: it takes a frame
    // newer than the one a transfer read last, never the same one again.
    void RequireNewerImage() { newerRequired_.store(true); }
    bool NewerImageRequired() const { return newerRequired_.load(); }
    // Waits at most `ms` for an image newer than the one a transfer read
    // last; true once the frame buffer holds one.
    bool WaitForNewerImage(uint32_t ms);

    // A transfer that fetches its own frame keeps the capture thread out of
    // the camera's frames meanwhile.
    void PauseCapture() { pauseCapture_.store(1); }
    void ResumeCapture() { pauseCapture_.store(0); }
    bool CapturePaused() const { return pauseCapture_.load() != 0; }

    // Made when the buffers are first allocated for large frames (or at the
    // first large copy), ended with the exchange or by EndWorkers, once no
    // transfer can come any more.
    CopyWorkers* Workers();
    void EndWorkers() {
        poolToWarm_.store(nullptr);
        workers_.reset();
    }
    // The workers a copy into `dest` is spread over: none for a small one.
    CopyWorkers* WorkersFor(const FrameDest& dest);
    // Wakes the workers made by the last Allocate once, on the thread that
    // calls it first (the capture thread, before the camera's first frame).
    void WarmUpWorkers() {
        if (CopyWorkers* pool = poolToWarm_.exchange(nullptr)) pool->WarmUp();
    }

private:
    void SignalFrameHandled();
    // Under lock_: the image in the frame buffer is the one a transfer read last.
    void NoteImageRead() {
        readNumber_ = imageNumber_.load();
        newerRequired_.store(false);
    }
    void WakeNewerWaiters();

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
    // Counts the images the frame buffer has held, changed under lock_; the
    // one a transfer read last; transfers waiting for a newer one.
    std::atomic<uint32_t> imageNumber_{0};
    uint32_t readNumber_ = 0;
    std::atomic<bool> newerRequired_{false};
    std::atomic<int> newerWaiters_{0};
    std::atomic<bool> frameHandled_{false};
    std::mutex handledMutex_;
    std::condition_variable handled_;
    std::unique_ptr<CopyWorkers> workers_;
    // Set by Allocate, read by the capture thread: a transfer may make
    // workers_ itself meanwhile.
    std::atomic<CopyWorkers*> poolToWarm_{nullptr};
};

class FrameExchange::CopyInto final : public FrameReader {
public:
    CopyInto(const FrameDest& dest, CopyWorkers* workers) : dest_(dest), workers_(workers) {}
    bool Accepts(int width, int height) const override { return FrameFits(dest_, width, height); }
    void ImageSize(int* width, int* height) const override {
        *width = dest_.imageWidth;
        *height = dest_.imageHeight;
    }
    bool Read(const uint8_t* frame, int width, int height) override {
        WriteFrame(frame, width, height, dest_, workers_);
        return true;
    }

private:
    const FrameDest& dest_;
    CopyWorkers* workers_;
};

// What a transfer's copy needs to know of the live capture.
struct LiveCapture {
    int camera;                   // the open camera's handle
    bool processedOne;            // the capture thread has published a frame
    bool drawOverlay;             // a frame fetched here gets the overlay the preview shows
    bool captureRunning = false;  // the capture thread is pulling the camera's frames
};

// Hands the newest published frame to `reader`. Before the first, waits for
// the capture thread's first frame when it runs, and otherwise (or when that
// frame could not be processed) pauses the capture thread and fetches and
// processes one from the camera into the frame buffer. Fails, reading
// nothing, when the reader does not want the frame's size; the diagnostic
// log then says why, and has each camera call of a frame fetched here.
bool ReadOrFetchFrame(FrameExchange& exchange, const LiveCapture& capture, FrameReader& reader);
// The same, copying the frame into `dest`.
bool CopyOrFetchFrame(FrameExchange& exchange, const LiveCapture& capture, const FrameDest& dest);
