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
    // The frame published before the newest one, which the exchange hands
    // back as the work buffer once the newest is published.
    FrameHead previous = {};
    bool previousPublished = false;
    m_FrameExchange.WarmUpWorkers();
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
            m_FrameExchange.NoteFrameHandled();
            continue;
        }
        if (head.width != lastWidth || head.height != lastHeight) {
            lastWidth = head.width;
            lastHeight = head.height;
            ::InvalidateRect(dialog, nullptr, TRUE);
        }
        // Once the close has asked the loop to end, the frame is not worth
        // painting: the close waits for this pass.
        const auto paint = [&](uint8_t* frame, FrameHead& size, bool overlay) {
            if (m_bStopThread.load() != 0) return;
            if (overlay) CameraImageOverlay(camera, frame, &size);
            CameraDisplayRGB24(camera, frame, &size);
        };
        const bool leaveOverlayOut = m_bLeaveOverlayOut.load() != 0;
        // Only this thread touches the work buffer: it needs no lock until
        // it is published. Without one the frame is processed and painted in
        // the frame buffer, under the lock.
        bool processed = false;
        if (uint8_t* const work = m_FrameExchange.WorkBuffer()) {
            processed = CameraImageProcess(camera, raw, work, &head) == 0;
            if (processed && m_bStopThread.load() == 0) {
                if (leaveOverlayOut) {
                    // The image goes out as processed, and the preview paints,
                    // with its overlay, the frame before it, which the exchange
                    // has just handed back: one frame late, with no copy.
                    m_FrameExchange.Publish(head);
                    if (previousPublished) paint(m_FrameExchange.WorkBuffer(), previous, true);
                } else {
                    // Published before it is painted, so that a transfer
                    // waiting for it does not wait for the display too.
                    if (m_bStopThread.load() == 0) CameraImageOverlay(camera, work, &head);
                    m_FrameExchange.Publish(head);
                    paint(work, head, false);
                }
                previous = head;
                previousPublished = true;
            }
        } else {
            // Without a second buffer an image left without the overlay is
            // also painted without it.
            processed = m_FrameExchange.ProcessUnderLock(head, [&](uint8_t* frame) {
                if (CameraImageProcess(camera, raw, frame, &head) != 0) return false;
                paint(frame, head, !leaveOverlayOut);
                return true;
            });
        }
        // Counted once the frame buffer holds it: a transfer that sees a
        // count copies a processed frame.
        if (processed && m_bStopThread.load() == 0) m_nDisplayedFrames.fetch_add(1);
        CameraReleaseImageBuffer(camera, raw);
        m_FrameHead.Store(head);
        m_FrameExchange.NoteFrameHandled();
    }
    m_bThreadActive.store(0);
}
