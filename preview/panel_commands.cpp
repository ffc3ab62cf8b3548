// The left-hand panel: the library's setting pages, the overlay option and zoom.
#include <cstdio>

#include "camera/camera_ops.h"
#include "camera/ui_texts.h"
#include "display_scale.h"
#include "framework/diag_log.h"
#include "preview_win.h"
#include "resources/resource_ids.h"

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
constexpr uint32_t kSettingPageMask = 0xFFFFFF7F;  // every page but 7
constexpr size_t kSettingTitleSize = 64;
const int kSettingsButtons[] = {IDC_PAGE_RESOLUTION, IDC_PAGE_COLOR, IDC_PAGE_LUT,     IDC_PAGE_TRANSFORM,
                                IDC_PAGE_EXPOSURE,   IDC_PAGE_VIDEO, IDC_PAGE_OVERLAY, IDC_PAGE_IO};

}  // namespace

bool CPreviewWin::MakeSettingsWindow() {
    if (m_bSettingsWindowMade) return true;
    char title[kSettingTitleSize];
    snprintf(title, sizeof title, "[%s]%s", m_strCameraName, MessageText(kMsgCameraSettings));
    const int status = CameraCreateSettingPage(CameraHandle(), m_hWnd, title, nullptr, nullptr, kSettingPageMask);
    if (status != 0) {
        DIAG_LOG("CameraCreateSettingPage = %d: the settings pages are not available", status);
        for (const int button : kSettingsButtons)
            if (CWnd* control = GetDlgItem(button)) control->EnableWindow(FALSE);
        return false;
    }
    m_bSettingsWindowMade = true;
    return true;
}

// Made at the first press with the camera open, which is when a user wants
// the pages: a session that never shows one never pays for the library's
// window. Before the camera is open the library answers for the handle it gets.
void CPreviewWin::ShowSettingPage(int page) {
    // Open for the window once it has completed the open, whatever the session's thread has done meanwhile.
    const int camera = m_bOpenPending ? -1 : CameraHandle();
    if (camera > 0 && !MakeSettingsWindow()) return;
    CameraSetActiveSettingSubPage(camera, page);
    CameraShowSettingPage(camera, 1);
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
