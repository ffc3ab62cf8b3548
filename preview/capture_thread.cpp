// The capture thread: pulls frames from the camera, processes them into the
// work buffer, paints them, makes them the frame buffer and keeps the last
// header.
#include <process.h>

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

void CPreviewWin::RunCapture() {
    // Both are fixed before the thread starts; the close sequence changes the
    // handle only after this loop has been asked to end.
    const int camera = m_hCamera;
    const HWND dialog = m_hWnd;
    int32_t lastWidth = 0;
    int32_t lastHeight = 0;
    while (m_bStopThread.load() == 0) {
        if (m_FrameExchange.CapturePaused()) {
            Sleep(kPauseSleepMs);
            continue;
        }
        FrameHead head = {};
        uint8_t* raw = nullptr;
        if (CameraGetImageBuffer(camera, &head, &raw, kFrameWaitMs) != 0) continue;
        // A frame beyond the camera's own largest size is handed back unprocessed.
        if (!m_FrameExchange.Fits(head)) {
            CameraReleaseImageBuffer(camera, raw);
            continue;
        }
        if (head.width != lastWidth || head.height != lastHeight) {
            lastWidth = head.width;
            lastHeight = head.height;
            ::InvalidateRect(dialog, nullptr, TRUE);
        }
        // Once the close has asked the loop to end, the frame is not worth
        // painting: the close waits for this pass.
        const auto paint = [&](uint8_t* frame) {
            if (m_bStopThread.load() != 0) return;
            CameraImageOverlay(camera, frame, &head);
            CameraDisplayRGB24(camera, frame, &head);
        };
        // Only this thread touches the work buffer: it needs no lock until
        // it is published, with its overlay already drawn. Without one the
        // frame is processed and painted in the frame buffer, under the lock.
        bool processed = false;
        if (uint8_t* const work = m_FrameExchange.WorkBuffer()) {
            processed = CameraImageProcess(camera, raw, work, &head) == 0;
            if (processed) paint(work);
            if (processed && m_bStopThread.load() == 0) m_FrameExchange.Publish(head);
        } else {
            processed = m_FrameExchange.ProcessUnderLock(head, [&](uint8_t* frame) {
                if (CameraImageProcess(camera, raw, frame, &head) != 0) return false;
                paint(frame);
                return true;
            });
        }
        // Counted once the frame buffer holds it: a transfer that sees a
        // count copies a processed frame.
        if (processed && m_bStopThread.load() == 0) m_nDisplayedFrames.fetch_add(1);
        CameraReleaseImageBuffer(camera, raw);
        m_FrameHead.Store(head);
    }
    m_bThreadActive.store(0);
}
