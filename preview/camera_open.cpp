// Opening the chosen camera at the first tick of the open timer.
#include <cstdio>

#include "camera/camera_ops.h"
#include "camera/ui_texts.h"
#include "preview_timers.h"
#include "preview_win.h"
#include "resources/resource_ids.h"

namespace {

constexpr uint32_t kSettingPageMask = 0xFFFFFF7F;  // every page but 7
constexpr size_t kSettingTitleSize = 64;

}  // namespace

void CPreviewWin::OpenCamera() {
    const int status = m_pSession->Open();
    if (status != 0) {
        ReportOpenFailure(status);
        return;
    }
    m_pSession->AttachDisplay(m_hDisplayWnd, m_hWnd);
    char title[kSettingTitleSize];
    snprintf(title, sizeof title, "[%s]%s", m_strCameraName, MessageText(kMsgCameraSettings));
    CameraCreateSettingPage(CameraHandle(), m_hWnd, title, nullptr, nullptr, kSettingPageMask);
    m_pSession->Start();
    SetTimer(kStatisticsTimer, kStatisticsTimerMs);
    if (CWnd* capture = GetDlgItem(IDC_CAPTURE)) capture->EnableWindow(TRUE);
}

void CPreviewWin::ReportFailuresSilently() { m_bSilentFailures = true; }

int CPreviewWin::OpenFailure() const { return m_nOpenFailure; }

void CPreviewWin::ReportOpenFailure(int status) {
    m_nOpenFailure = status;
    if (m_bSilentFailures) {
        PostMessage(WM_CLOSE);
        return;
    }
    char text[512];
    const int entry = status == CAMERA_STATUS_DEVICE_IS_OPENED ? kMsgAlreadyOpened : kMsgInitFailed;
    snprintf(text, sizeof text, MessageText(entry), m_strCameraName,
             status == kStatusNoFrameBuffer ? kShownNoFrameBufferStatus : status);
    MessageBox(text, nullptr, MB_OK);
    PostMessage(WM_CLOSE);
}
