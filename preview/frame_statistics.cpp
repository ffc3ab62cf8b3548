// The once-a-second frame statistics and the status line.
#include <cstdio>

#include "camera/camera_ops.h"
#include "camera/ui_texts.h"
#include "display_scale.h"
#include "preview_win.h"

namespace {

// Frames per second over `elapsedMs`, from a counter difference taken modulo 2^32.
float Rate(int32_t now, int32_t before, uint32_t elapsedMs) {
    // Unsigned subtraction carries over the wrap: from 2147483647 to -2147483648 is 1 frame, which
    // over 500 ms gives 2 frames per second.
    const int32_t frames = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(before));
    return static_cast<float>(frames) * 1000.0f / static_cast<float>(elapsedMs);
}

}  // namespace

bool CPreviewWin::UpdateStatistics() {
    CameraGetFrameStatistic(CameraHandle(), &m_FrameStat);
    const uint32_t elapsed = GetTickCount() - m_dwLastStatTick;
    if (elapsed == 0) return false;
    const int32_t displayed = m_pSession->DisplayedFrames();
    m_fCaptureFps = Rate(m_FrameStat.captured, m_PrevFrameStat.captured, elapsed);
    m_fDisplayFps = Rate(displayed, g_nPrevDisplayedFrames, elapsed);
    m_dwLastStatTick = GetTickCount();
    UpdateStatusLine();
    m_PrevFrameStat = m_FrameStat;
    g_nPrevDisplayedFrames = displayed;
    return true;
}

// Until the first frame the pane keeps its "initialising" text.
void CPreviewWin::UpdateStatusLine() {
    const int32_t frameWidth = m_pSession->FrameWidth();
    const int32_t frameHeight = m_pSession->FrameHeight();
    if (frameWidth == 0 || frameHeight == 0) return;
    RECT display = {};
    if (m_hDisplayWnd != nullptr) ::GetClientRect(m_hDisplayWnd, &display);
    m_nDisplayWidth = display.right - display.left;
    m_nDisplayHeight = display.bottom - display.top;
    const float scale = DisplayScale(m_nDisplayWidth, m_nDisplayHeight, frameWidth, frameHeight);
    char text[256];
    snprintf(text, sizeof text, MessageText(kMsgStatusLine), frameWidth, frameHeight, static_cast<double>(m_fDisplayFps),
             static_cast<double>(m_fCaptureFps), static_cast<double>(scale * 100.0f));
    m_wndStatusBar.SetText(text);
}
