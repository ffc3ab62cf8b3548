// The transfers' frame copy, over the preview window's frame buffer.
#include "fill_frame.h"

#include "camera/camera_ops.h"
#include "preview_win.h"

namespace {

constexpr uint32_t kOwnFetchWaitMs = 2000;

// The capture thread's newest frame, copied under the frame lock with the
// size that belongs to the buffer's content.
bool CopyLiveFrame(CPreviewWin& window, const FrameDest& dest) {
    EnterCriticalSection(&window.m_csFrame);
    const int width = window.m_nFrameBufferWidth;
    const int height = window.m_nFrameBufferHeight;
    const bool fits = FrameFits(dest, width, height);
    if (fits) WriteFrame(window.m_pRgbBuffer, width, height, dest);
    LeaveCriticalSection(&window.m_csFrame);
    return fits;
}

// No frame has arrived yet: pause the capture thread and fetch one.
bool FetchOwnFrame(CPreviewWin& window, const FrameDest& dest) {
    if (window.m_pRgbBuffer == nullptr) return false;
    window.m_nPauseCapture = 1;
    FrameHead head = {};
    uint8_t* raw = nullptr;
    if (CameraGetImageBuffer(window.m_hCamera, &head, &raw, kOwnFetchWaitMs) != 0) {
        window.m_nPauseCapture = 0;
        return false;
    }
    bool ok = FrameFits(dest, head.width, head.height) && window.FrameFitsBuffer(head);
    if (ok) {
        EnterCriticalSection(&window.m_csFrame);
        ok = CameraImageProcess(window.m_hCamera, raw, window.m_pRgbBuffer, &head) == 0;
        window.SetFrameBufferSize(ok ? head : FrameHead{});
        if (ok) {
            if (!window.m_bIgnoreOverlayOnSnap) CameraImageOverlay(window.m_hCamera, window.m_pRgbBuffer, &head);
            WriteFrame(window.m_pRgbBuffer, head.width, head.height, dest);
        }
        LeaveCriticalSection(&window.m_csFrame);
    }
    CameraReleaseImageBuffer(window.m_hCamera, raw);
    window.m_nPauseCapture = 0;
    return ok;
}

}  // namespace

bool FillFrame(CPreviewWin& window, const FrameDest& dest) {
    const int width = window.m_FrameHead.width;
    const int height = window.m_FrameHead.height;
    // The header follows every frame the camera sends, processed or not; the
    // frame buffer holds an image only once a frame has been processed into it.
    const bool processedOne = window.m_nDisplayedFrames.load() > 0;
    if (width != 0 && height != 0 && processedOne) return CopyLiveFrame(window, dest);
    return FetchOwnFrame(window, dest);
}
