// The left-hand panel: the library's setting pages, the overlay option and zoom.
#include "camera/camera_ops.h"
#include "display_scale.h"
#include "preview_win.h"

namespace {

// Sub-page indices of the library's settings window.
constexpr int kPageExposure = 0;
constexpr int kPageColor = 1;
constexpr int kPageLut = 2;
constexpr int kPageTransform = 3;
constexpr int kPageVideo = 4;
constexpr int kPageResolution = 5;
constexpr int kPageIo = 6;
constexpr int kPageOverlay = 8;
constexpr int kZoomExtraHeight = 45;

}  // namespace

// Also before the camera is open: the library answers for the handle it gets.
void CPreviewWin::ShowSettingPage(int page) {
    CameraSetActiveSettingSubPage(CameraHandle(), page);
    CameraShowSettingPage(CameraHandle(), 1);
}

void CPreviewWin::OnPageResolution() { ShowSettingPage(kPageResolution); }
void CPreviewWin::OnPageColor() { ShowSettingPage(kPageColor); }
void CPreviewWin::OnPageLut() { ShowSettingPage(kPageLut); }
void CPreviewWin::OnPageTransform() { ShowSettingPage(kPageTransform); }
void CPreviewWin::OnPageExposure() { ShowSettingPage(kPageExposure); }
void CPreviewWin::OnPageVideo() { ShowSettingPage(kPageVideo); }
void CPreviewWin::OnPageOverlay() { ShowSettingPage(kPageOverlay); }
void CPreviewWin::OnPageIo() { ShowSettingPage(kPageIo); }

void CPreviewWin::OnIgnoreOverlay() {
    UpdateData(TRUE);
    m_pSession->LeaveOverlayOut(m_bIgnoreOverlayOnSnap != FALSE);
}

void CPreviewWin::OnZoomIn() {
    const int32_t frameWidth = m_pSession->FrameWidth();
    if (frameWidth == 0 || m_pSession->FrameHeight() == 0) return;
    float ratio = 0;
    if (ZoomInRatio(static_cast<float>(m_nDisplayWidth) / static_cast<float>(frameWidth), &ratio)) ApplyZoom(ratio);
}

void CPreviewWin::OnZoomOut() {
    const int32_t frameWidth = m_pSession->FrameWidth();
    if (frameWidth == 0 || m_pSession->FrameHeight() == 0) return;
    float ratio = 0;
    if (ZoomOutRatio(static_cast<float>(m_nDisplayWidth) / static_cast<float>(frameWidth), &ratio)) ApplyZoom(ratio);
}

// The window keeps its top-left corner; WM_SIZE then lays the display out anew.
void CPreviewWin::ApplyZoom(float ratio) {
    m_nDisplayWidth = static_cast<int32_t>(static_cast<float>(m_pSession->FrameWidth()) * ratio);
    m_nDisplayHeight = static_cast<int32_t>(ratio * static_cast<float>(m_pSession->FrameHeight()));
    RECT window = {};
    GetWindowRect(&window);
    MoveWindow(window.left, window.top, g_nLeftPanelWidth + m_nDisplayWidth, m_nDisplayHeight + kZoomExtraHeight, TRUE);
}
