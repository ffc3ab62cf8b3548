// Completing the camera's open once the window runs, and its failure.
#include <cstdio>

#include "camera/camera_ops.h"
#include "camera/ui_texts.h"
#include "preview_timers.h"
#include "preview_win.h"
#include "resources/resource_ids.h"

// The open began with the window's construction on the session's thread;
// the rest of it belongs to the window. The library's settings window is made
// when the user first asks for a settings page (panel_commands.cpp).
void CPreviewWin::OpenCamera() {
    const int status = m_pSession->WaitForOpen();
    if (status != 0) {
        ReportOpenFailure(status);
        return;
    }
    m_pSession->AttachDisplay(m_hDisplayWnd, m_hWnd);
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
