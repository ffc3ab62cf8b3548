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
    if (bytes > SIZE_MAX) return nullptr;
    return static_cast<uint8_t*>(_aligned_malloc(static_cast<size_t>(bytes), kFrameBufferAlignment));
}

}  // namespace

FrameExchange::FrameExchange() { InitializeCriticalSection(&m_csFrame); }

FrameExchange::~FrameExchange() {
    Release();
    DeleteCriticalSection(&m_csFrame);
}

bool FrameExchange::Allocate(int32_t maxFrameWidth, int32_t maxFrameHeight) {
    Release();
    m_nMaxFrameWidth = maxFrameWidth > 0 ? maxFrameWidth : 0;
    m_nMaxFrameHeight = maxFrameHeight > 0 ? maxFrameHeight : 0;
    const uint64_t pixels = static_cast<uint64_t>(m_nMaxFrameWidth) * static_cast<uint64_t>(m_nMaxFrameHeight);
    const uint64_t bytes = pixels * kFrameBufferBytesPerPixel + kFrameBufferSpare;
    m_pRgbBuffer = AllocateFrameBytes(bytes);
    if (m_pRgbBuffer == nullptr) return false;
    m_pWorkBuffer = AllocateFrameBytes(bytes);
    return true;
}

// The two buffers trade places frame by frame; both are freed here only.
void FrameExchange::Release() {
    EnterCriticalSection(&m_csFrame);
    _aligned_free(m_pRgbBuffer);
    _aligned_free(m_pWorkBuffer);
    m_pRgbBuffer = nullptr;
    m_pWorkBuffer = nullptr;
    m_nFrameBufferWidth = 0;
    m_nFrameBufferHeight = 0;
    LeaveCriticalSection(&m_csFrame);
}

// A camera that reports a frame beyond its own largest size would make the
// processing write past the buffer: such a frame is never processed.
bool FrameExchange::Fits(const FrameHead& head) const {
    return head.width > 0 && head.height > 0 && head.width <= m_nMaxFrameWidth && head.height <= m_nMaxFrameHeight;
}

void FrameExchange::Publish(const FrameHead& head) {
    EnterCriticalSection(&m_csFrame);
    std::swap(m_pRgbBuffer, m_pWorkBuffer);
    m_nFrameBufferWidth = head.width;
    m_nFrameBufferHeight = head.height;
    LeaveCriticalSection(&m_csFrame);
}

bool FrameExchange::CopyLatest(const FrameDest& dest) {
    EnterCriticalSection(&m_csFrame);
    const bool fits = m_pRgbBuffer != nullptr && FrameFits(dest, m_nFrameBufferWidth, m_nFrameBufferHeight);
    if (fits) WriteFrame(m_pRgbBuffer, m_nFrameBufferWidth, m_nFrameBufferHeight, dest);
    LeaveCriticalSection(&m_csFrame);
    return fits;
}

namespace {

bool FetchOwnFrame(FrameExchange& exchange, const LiveCapture& capture, const FrameDest& dest) {
    if (!exchange.HasFrameBuffer()) return false;
    exchange.PauseCapture();
    FrameHead head = {};
    uint8_t* raw = nullptr;
    if (CameraGetImageBuffer(capture.camera, &head, &raw, kOwnFetchWaitMs) != 0) {
        exchange.ResumeCapture();
        return false;
    }
    bool ok = FrameFits(dest, head.width, head.height) && exchange.Fits(head);
    if (ok) {
        ok = exchange.ProcessUnderLock(
            head,
            [&](uint8_t* frame) {
                if (CameraImageProcess(capture.camera, raw, frame, &head) != 0) return false;
                if (capture.drawOverlay) CameraImageOverlay(capture.camera, frame, &head);
                return true;
            },
            &dest);
    }
    CameraReleaseImageBuffer(capture.camera, raw);
    exchange.ResumeCapture();
    return ok;
}

}  // namespace

bool CopyOrFetchFrame(FrameExchange& exchange, const LiveCapture& capture, const FrameDest& dest) {
    if (capture.processedOne) return exchange.CopyLatest(dest);
    return FetchOwnFrame(exchange, capture, dest);
}
