// The transfers' frame copy, from the preview window's frame exchange.
#include "preview_win.h"

bool CPreviewWin::FillFrame(const FrameDest& dest) {
    // The header follows every frame the camera sends, processed or not; the
    // frame buffer holds an image only once a frame has been processed into it.
    const bool frameArrived = m_FrameHead.width != 0 && m_FrameHead.height != 0;
    const LiveCapture capture{m_hCamera, frameArrived && m_nDisplayedFrames.load() > 0, !m_bIgnoreOverlayOnSnap};
    return CopyOrFetchFrame(m_FrameExchange, capture, dest);
}
