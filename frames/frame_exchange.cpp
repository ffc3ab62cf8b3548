/*
 * Passes processed camera images from a producing thread to readers through a pair of buffers, and
 * fetches a frame from the camera directly when none is ready. An image and its size are exchanged
 * under lock_, while handledMutex_ and its condition variable serve threads sleeping until a frame
 * arrives. ReadOrFetchFrame is where a transfer chooses between waiting for a newer image, reading
 * the current one and fetching; the reader then does its work with lock_ held.
 */
#include "frame_exchange.h"

#include <malloc.h>

#include <chrono>
#include <new>
#include <utility>

#include "camera/camera_ops.h"
#include "framework/diag_log.h"

namespace {

constexpr size_t kFrameBufferSpare = 1024;
constexpr size_t kFrameBufferAlignment = 16;
constexpr int kFrameBufferBytesPerPixel = 4;
constexpr uint32_t kOwnFetchWaitMs = 2000;
// Below this a copy is not worth making the workers for.
constexpr size_t kLeastSpreadBytes = 1024 * 1024;

uint8_t* AllocateFrameBytes(uint64_t bytes) {
    // The size is worked out in 64 bits; where size_t has only 32, the cast alone could cut it
    // down and yield a block far too small.
    if (bytes > SIZE_MAX) return nullptr;
    return static_cast<uint8_t*>(_aligned_malloc(static_cast<size_t>(bytes), kFrameBufferAlignment));
}

}  // namespace

FrameExchange::FrameExchange() { InitializeCriticalSection(&lock_); }

FrameExchange::~FrameExchange() {
    // Release enters lock_, so it has to run before the critical section is deleted.
    Release();
    DeleteCriticalSection(&lock_);
}

bool FrameExchange::Allocate(int32_t maxFrameWidth, int32_t maxFrameHeight) {
    Release();
    // A size that is not positive becomes 0, and Fits then refuses every frame. A size of 4000 x
    // 3000 gives 12,000,000 pixels and 48,001,024 bytes per buffer; its 36,000,000 bytes of packed
    // pixels are enough to have the workers made here.
    maxFrameWidth_ = maxFrameWidth > 0 ? maxFrameWidth : 0;
    maxFrameHeight_ = maxFrameHeight > 0 ? maxFrameHeight : 0;
    const uint64_t pixels = static_cast<uint64_t>(maxFrameWidth_) * static_cast<uint64_t>(maxFrameHeight_);
    const uint64_t bytes = pixels * kFrameBufferBytesPerPixel + kFrameBufferSpare;
    frameBuffer_ = AllocateFrameBytes(bytes);
    if (frameBuffer_ == nullptr) return false;
    workBuffer_ = AllocateFrameBytes(bytes);
    // Made now, so that their threads are up by the first transfer.
    if (pixels * 3 >= kLeastSpreadBytes) poolToWarm_.store(Workers());
    return true;
}

// The two buffers trade places frame by frame; both are freed here only.
void FrameExchange::Release() {
    EnterCriticalSection(&lock_);
    _aligned_free(frameBuffer_);
    _aligned_free(workBuffer_);
    frameBuffer_ = nullptr;
    workBuffer_ = nullptr;
    frameWidth_ = 0;
    frameHeight_ = 0;
    LeaveCriticalSection(&lock_);
    // Taken only after lock_ is left: WaitForNewerImage enters lock_ while holding handledMutex_,
    // and the opposite order here could deadlock. imageNumber_ is not reset, so readNumber_ stays
    // comparable.
    std::lock_guard<std::mutex> handled(handledMutex_);
    frameHandled_.store(false);
}

// A camera that reports a frame beyond its own largest size would make the
// processing write past the buffer: such a frame is never processed.
bool FrameExchange::Fits(const FrameHead& head) const {
    return head.width > 0 && head.height > 0 && head.width <= maxFrameWidth_ && head.height <= maxFrameHeight_;
}

void FrameExchange::Publish(const FrameHead& head) {
    EnterCriticalSection(&lock_);
    // The previous image's buffer becomes the next work buffer, to be overwritten by the next
    // frame. This needs a work buffer: without one the swap would make the frame buffer null.
    std::swap(frameBuffer_, workBuffer_);
    frameWidth_ = head.width;
    frameHeight_ = head.height;
    imageNumber_.fetch_add(1);
    LeaveCriticalSection(&lock_);
    NoteFrameHandled();
    WakeNewerWaiters();
}

bool FrameExchange::ReadLatest(FrameReader& reader, FrameHead* seen) {
    EnterCriticalSection(&lock_);
    if (seen != nullptr) {
        seen->width = frameBuffer_ != nullptr ? frameWidth_ : 0;
        seen->height = frameBuffer_ != nullptr ? frameHeight_ : 0;
    }
    const bool accepted = frameBuffer_ != nullptr && frameWidth_ > 0 && reader.Accepts(frameWidth_, frameHeight_);
    const bool read = accepted && reader.Read(frameBuffer_, frameWidth_, frameHeight_);
    // Only a successful read marks the image as taken; after a refused or failed one, a request
    // for a newer image still stands.
    if (read) NoteImageRead();
    LeaveCriticalSection(&lock_);
    return read;
}

// A frame costs one load here while nobody waits.
void FrameExchange::WakeNewerWaiters() {
    // WaitForNewerImage raises newerWaiters_ before it checks imageNumber_, and the image is
    // counted before this load, so at least one side sees the other. The empty lock below lets a
    // waiter between its check and its sleep fall asleep first; otherwise it would miss the
    // notification.
    if (newerWaiters_.load() == 0) return;
    { std::lock_guard<std::mutex> lock(handledMutex_); }
    handled_.notify_all();
}

bool FrameExchange::WaitForNewerImage(uint32_t ms) {
    newerWaiters_.fetch_add(1);
    bool newer = false;
    {
        std::unique_lock<std::mutex> lock(handledMutex_);
        newer = handled_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            EnterCriticalSection(&lock_);
            // Tested for difference, not order, so the counter may wrap around. With image 7 read
            // last, 7 keeps waiting and 8 ends the wait; an image published before the call but
            // not yet read ends it at once.
            const bool holdsNewer = frameBuffer_ != nullptr && frameWidth_ > 0 && imageNumber_.load() != readNumber_;
            LeaveCriticalSection(&lock_);
            return holdsNewer;
        });
    }
    newerWaiters_.fetch_sub(1);
    return newer;
}

bool FrameExchange::CopyLatest(const FrameDest& dest) {
    CopyInto copy(dest, WorkersFor(dest));
    return ReadLatest(copy);
}

CopyWorkers* FrameExchange::Workers() {
    if (workers_ == nullptr) workers_.reset(new (std::nothrow) CopyWorkers(CopyThreadsForThisMachine()));
    return workers_.get();
}

CopyWorkers* FrameExchange::WorkersFor(const FrameDest& dest) {
    // Goes by the destination's capacity, not the frame's size: 640 x 480 x 3 = 921,600 bytes gets
    // no workers, 800 x 600 x 3 = 1,440,000 does.
    return dest.capacity >= kLeastSpreadBytes ? Workers() : nullptr;
}

void FrameExchange::SignalFrameHandled() {
    {
        // Set under the mutex, so that the flag cannot change between a waiter's check and its
        // sleep.
        std::lock_guard<std::mutex> lock(handledMutex_);
        frameHandled_.store(true);
    }
    handled_.notify_all();
}

bool FrameExchange::WaitForFirstFrame(uint32_t ms) {
    std::unique_lock<std::mutex> lock(handledMutex_);
    return handled_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return frameHandled_.load(); });
}

bool FrameExchange::HoldsImage() {
    EnterCriticalSection(&lock_);
    const bool holds = frameBuffer_ != nullptr && frameWidth_ > 0;
    LeaveCriticalSection(&lock_);
    return holds;
}

namespace {

// A frame of another size than the transfer's image: one from before a change
// of resolution, or from a camera that does not report its frames' size.
void LogFrameNotTheImage(const char* frame, const FrameHead& head, const FrameReader& reader) {
    int width = 0;
    int height = 0;
    reader.ImageSize(&width, &height);
    if (width <= 0 || height <= 0) {
        DIAG_LOG("transfer failed: %s, %d x %d, does not fit the transfer's buffer", frame, head.width, head.height);
        return;
    }
    const bool smaller = head.width <= width && head.height <= height;
    DIAG_LOG("transfer failed: %s is %d x %d, not the image's %d x %d%s", frame, head.width, head.height, width,
             height,
             smaller ? " (a camera whose frames are smaller than its resolution's size gives their size as the binned "
                       "size or region of interest of CameraGetImageResolution)"
                     : "");
}

bool ReadLatestLogged(FrameExchange& exchange, FrameReader& reader) {
    FrameHead seen = {};
    if (exchange.ReadLatest(reader, &seen)) return true;
    if (seen.width <= 0)
        DIAG_LOG("transfer failed: the frame buffer holds no processed frame (the newest frame's processing failed)");
    else if (!reader.Accepts(seen.width, seen.height))
        LogFrameNotTheImage("the newest frame", seen, reader);
    else
        DIAG_LOG("transfer failed: writing the %d x %d frame out failed", seen.width, seen.height);
    return false;
}

// The frame's calls are each logged with their status: a transfer makes them
// itself only now and then.
bool FetchOwnFrame(FrameExchange& exchange, const LiveCapture& capture, FrameReader& reader, uint32_t waitMs) {
    if (!exchange.HasFrameBuffer()) {
        DIAG_LOG("transfer failed: the camera has no frame buffer");
        return false;
    }
    // From here on every way out has to call ResumeCapture, or the capture thread would stay
    // paused.
    exchange.PauseCapture();
    FrameHead head = {};
    uint8_t* raw = nullptr;
    const int status = logged::CameraGetImageBuffer(capture.camera, &head, &raw, waitMs);
    if (status != 0) {
        exchange.ResumeCapture();
        DIAG_LOG("transfer failed: CameraGetImageBuffer gave no frame within %u ms (status %d)", waitMs, status);
        return false;
    }
    bool ok = false;
    // ProcessUnderLock calls Read without asking Accepts, so the size is settled here, before the
    // image in the frame buffer is overwritten.
    if (!reader.Accepts(head.width, head.height)) {
        LogFrameNotTheImage("the frame fetched", head, reader);
    } else if (!exchange.Fits(head)) {
        DIAG_LOG("transfer failed: the frame fetched, %d x %d, is larger than the largest frame of "
                 "CameraGetCapability, %d x %d: it is handed back unprocessed",
                 head.width, head.height, exchange.MaxFrameWidth(), exchange.MaxFrameHeight());
    } else {
        int processStatus = 0;
        // Processes straight into the frame buffer, as the work buffer belongs to the capture
        // thread, and keeps the lock until the reader is done. If processing fails, the frame
        // buffer counts as empty even if it held an image before.
        ok = exchange.ProcessUnderLock(
            head,
            [&](uint8_t* frame) {
                processStatus = logged::CameraImageProcess(capture.camera, raw, frame, &head);
                if (processStatus != 0) return false;
                if (capture.drawOverlay) logged::CameraImageOverlay(capture.camera, frame, &head);
                return true;
            },
            &reader);
        if (processStatus != 0)
            DIAG_LOG("transfer failed: CameraImageProcess answered %d for the frame fetched", processStatus);
        else if (!ok)
            DIAG_LOG("transfer failed: writing the %d x %d frame out failed", head.width, head.height);
    }
    // Refused and failed frames come through here too; the frame goes back before the capture
    // thread is let in again.
    logged::CameraReleaseImageBuffer(capture.camera, raw);
    exchange.ResumeCapture();
    return ok;
}

}  // namespace

bool ReadOrFetchFrame(FrameExchange& exchange, const LiveCapture& capture, FrameReader& reader) {
    // The next image of a series is a frame the capture thread has not handed
    // out yet; one fetched here is new by itself.
    if (exchange.NewerImageRequired() && capture.captureRunning) {
        if (exchange.WaitForNewerImage(kOwnFetchWaitMs)) return ReadLatestLogged(exchange, reader);
        DIAG_LOG("transfer failed: no newer frame from the capture loop within %u ms for the next image of the series",
                 kOwnFetchWaitMs);
        // There is no fetch to fall back on here: while the capture thread runs, the next image of
        // a series comes from it or the transfer fails.
        return false;
    }
    if (capture.processedOne) return ReadLatestLogged(exchange, reader);
    uint32_t fetchWaitMs = kOwnFetchWaitMs;
    if (capture.captureRunning) {
        // The capture thread's first frame comes sooner than one fetched here,
        // which would wait for the frame after it. Once it has waited the
        // whole time for nothing, a second wait would only repeat it.
        const bool handled = exchange.WaitForFirstFrame(kOwnFetchWaitMs);
        if (handled && exchange.HoldsImage()) return ReadLatestLogged(exchange, reader);
        if (handled)
            DIAG_LOG("transfer: the capture loop could not process its first frame; the transfer fetches one itself");
        else
            DIAG_LOG("transfer: no frame from the capture loop within %u ms; the transfer fetches one itself",
                     kOwnFetchWaitMs);
        // Also applies when the first frame did arrive but could not be processed; the full wait
        // is left for when no capture thread runs.
        fetchWaitMs = 0;
    }
    return FetchOwnFrame(exchange, capture, reader, fetchWaitMs);
}

bool CopyOrFetchFrame(FrameExchange& exchange, const LiveCapture& capture, const FrameDest& dest) {
    FrameExchange::CopyInto copy(dest, exchange.WorkersFor(dest));
    return ReadOrFetchFrame(exchange, capture, copy);
}
