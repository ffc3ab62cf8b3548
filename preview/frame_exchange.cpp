/*
 * Holds the newest processed image for transfers while the capture thread fills a second buffer of
 * the same size. Allocate comes first, since its limits decide which frames Fits lets through. The
 * buffer pointer and the image size change together under lock_, so a copy never pairs one frame's
 * bytes with another's size. Before the first processed frame, a transfer pauses the capture,
 * fetches a frame itself and processes and copies it under that same lock.
 */
#include "frame_exchange.h"

#include <malloc.h>

#include <utility>

#include "camera/camera_ops.h"

namespace {

constexpr size_t kFrameBufferSpare = 1024;
constexpr size_t kFrameBufferAlignment = 16;
constexpr int kFrameBufferBytesPerPixel = 4;
constexpr uint32_t kOwnFetchWaitMs = 2000;

uint8_t* AllocateFrameBytes(uint64_t bytes) {
    // In a 32-bit build size_t is narrower than the 64-bit count, and the cast would cut it short.
    if (bytes > SIZE_MAX) return nullptr;
    return static_cast<uint8_t*>(_aligned_malloc(static_cast<size_t>(bytes), kFrameBufferAlignment));
}

}  // namespace

FrameExchange::FrameExchange() { InitializeCriticalSection(&lock_); }

FrameExchange::~FrameExchange() {
    Release();
    DeleteCriticalSection(&lock_);
}

bool FrameExchange::Allocate(int32_t maxFrameWidth, int32_t maxFrameHeight) {
    Release();
    maxFrameWidth_ = maxFrameWidth > 0 ? maxFrameWidth : 0;
    maxFrameHeight_ = maxFrameHeight > 0 ? maxFrameHeight : 0;
    const uint64_t pixels = static_cast<uint64_t>(maxFrameWidth_) * static_cast<uint64_t>(maxFrameHeight_);
    // Worked out in 64 bits, which even the two largest int32_t sides do not overflow. 640 x 480
    // gives 307200 pixels, so 1228800 + 1024 = 1229824 bytes.
    const uint64_t bytes = pixels * kFrameBufferBytesPerPixel + kFrameBufferSpare;
    frameBuffer_ = AllocateFrameBytes(bytes);
    if (frameBuffer_ == nullptr) return false;
    workBuffer_ = AllocateFrameBytes(bytes);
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
}

// A camera that reports a frame beyond its own largest size would make the
// processing write past the buffer: such a frame is never processed.
bool FrameExchange::Fits(const FrameHead& head) const {
    return head.width > 0 && head.height > 0 && head.width <= maxFrameWidth_ && head.height <= maxFrameHeight_;
}

void FrameExchange::Publish(const FrameHead& head) {
    EnterCriticalSection(&lock_);
    std::swap(frameBuffer_, workBuffer_);
    frameWidth_ = head.width;
    frameHeight_ = head.height;
    LeaveCriticalSection(&lock_);
}

bool FrameExchange::CopyLatest(const FrameDest& dest) {
    EnterCriticalSection(&lock_);
    // Tested under the lock, because the next Publish may bring a frame of another size.
    const bool fits = frameBuffer_ != nullptr && FrameFits(dest, frameWidth_, frameHeight_);
    if (fits) WriteFrame(frameBuffer_, frameWidth_, frameHeight_, dest);
    LeaveCriticalSection(&lock_);
    return fits;
}

namespace {

bool FetchOwnFrame(FrameExchange& exchange, const LiveCapture& capture, const FrameDest& dest) {
    // Checked before the pause, so this return has nothing to resume.
    if (!exchange.HasFrameBuffer()) return false;
    exchange.PauseCapture();
    FrameHead head = {};
    uint8_t* raw = nullptr;
    if (CameraGetImageBuffer(capture.camera, &head, &raw, kOwnFetchWaitMs) != 0) {
        exchange.ResumeCapture();
        return false;
    }
    // Both limits are tested before processing, which writes as many pixels as the header says.
    bool ok = FrameFits(dest, head.width, head.height) && exchange.Fits(head);
    if (ok) {
        // Passing dest makes the copy part of the same locked step, so no Publish can replace the
        // image between processing and copying.
        ok = exchange.ProcessUnderLock(
            head,
            [&](uint8_t* frame) {
                if (CameraImageProcess(capture.camera, raw, frame, &head) != 0) return false;
                if (capture.drawOverlay) CameraImageOverlay(capture.camera, frame, &head);
                return true;
            },
            &dest);
    }
    // A frame that was refused or failed to process is handed back too, as every successful fetch
    // requires.
    CameraReleaseImageBuffer(capture.camera, raw);
    exchange.ResumeCapture();
    return ok;
}

}  // namespace

bool CopyOrFetchFrame(FrameExchange& exchange, const LiveCapture& capture, const FrameDest& dest) {
    // A copy that fails here is not retried with a fetch of its own.
    if (capture.processedOne) return exchange.CopyLatest(dest);
    return FetchOwnFrame(exchange, capture, dest);
}
