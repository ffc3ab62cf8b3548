// The capture thread: pulls frames from the camera, processes them into the
// work buffer, paints them, makes them the frame buffer and keeps the last
// header.
#include <process.h>

#include <utility>

#include "camera/camera_ops.h"
#include "preview_win.h"

namespace {

constexpr uint32_t kFrameWaitMs = 1000;
constexpr DWORD kPauseSleepMs = 20;

}  // namespace

unsigned __stdcall CaptureThreadProc(void* window) {
    static_cast<CPreviewWin*>(window)->RunCapture();
    _endthreadex(0);
    return 0;
}

bool CPreviewWin::StartCaptureThread() {
    m_bStopThread.store(0);
    m_bThreadActive.store(1);
    const uintptr_t thread = _beginthreadex(nullptr, 0, CaptureThreadProc, this, 0, &m_nThreadId);
    if (thread == 0) {
        m_bThreadActive.store(0);
        return false;
    }
    m_hCaptureThread = reinterpret_cast<HANDLE>(thread);
    return true;
}

// A camera that reports a frame beyond its own largest size would make the
// processing write past the buffer: such a frame is handed back unprocessed.
bool CPreviewWin::FrameFitsBuffer(const FrameHead& head) const {
    return head.width > 0 && head.height > 0 && head.width <= m_nMaxFrameWidth && head.height <= m_nMaxFrameHeight;
}

void CPreviewWin::RunCapture() {
    // Both are fixed before the thread starts; the close sequence changes the
    // handle only after this loop has been asked to end.
    const int camera = m_hCamera;
    const HWND dialog = m_hWnd;
    int32_t lastWidth = 0;
    int32_t lastHeight = 0;
    while (m_bStopThread.load() == 0) {
        if (m_nPauseCapture.load() != 0) {
            Sleep(kPauseSleepMs);
            continue;
        }
        FrameHead head = {};
        uint8_t* raw = nullptr;
        if (CameraGetImageBuffer(camera, &head, &raw, kFrameWaitMs) != 0) continue;
        if (!FrameFitsBuffer(head)) {
            CameraReleaseImageBuffer(camera, raw);
            continue;
        }
        if (head.width != lastWidth || head.height != lastHeight) {
            lastWidth = head.width;
            lastHeight = head.height;
            ::InvalidateRect(dialog, nullptr, TRUE);
        }
        // Only this thread touches the work buffer: it needs no lock until
        // it becomes the frame buffer, with its overlay already drawn.
        uint8_t* const work = m_WorkBuffer.bytes;
        int processed = 0;
        if (work != nullptr) {
            processed = CameraImageProcess(camera, raw, work, &head);
        } else {
            EnterCriticalSection(&m_csFrame);
            processed = CameraImageProcess(camera, raw, m_pRgbBuffer, &head);
            SetFrameBufferSize(processed == 0 ? head : FrameHead{});
            LeaveCriticalSection(&m_csFrame);
        }
        // Once the close has asked the loop to end, the frame is not worth
        // painting: the close waits for this pass.
        if (processed == 0 && m_bStopThread.load() == 0) {
            uint8_t* const frame = work != nullptr ? work : m_pRgbBuffer;
            CameraImageOverlay(camera, frame, &head);
            CameraDisplayRGB24(camera, frame, &head);
            if (work != nullptr) {
                EnterCriticalSection(&m_csFrame);
                std::swap(m_pRgbBuffer, m_WorkBuffer.bytes);
                SetFrameBufferSize(head);
                LeaveCriticalSection(&m_csFrame);
            }
            // Counted once the frame buffer holds it: a transfer that sees a
            // count copies a processed frame.
            m_nDisplayedFrames.fetch_add(1);
        }
        CameraReleaseImageBuffer(camera, raw);
        m_FrameHead.Store(head);
    }
    m_bThreadActive.store(0);
}
