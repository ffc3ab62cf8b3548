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
// Reported like a library error when the frame buffer cannot be had.
constexpr int kStatusNoFrameBuffer = -3;

}  // namespace

void CPreviewWin::OpenCamera() {
    const int status = CameraInit(&m_DevInfo, -1, -1, &m_hCamera);
    if (status != 0) {
        m_hCamera = -1;  // whatever the library left there, no camera is open
        ReportOpenFailure(status);
        return;
    }
    if (!AllocateFrameBuffer()) {
        CameraUnInit(m_hCamera);
        m_hCamera = -1;
        ReportOpenFailure(kStatusNoFrameBuffer);
        return;
    }

    CameraDisplayInit(m_hCamera, m_hDisplayWnd);
    RECT display = {};
    if (m_hDisplayWnd != nullptr) ::GetClientRect(m_hDisplayWnd, &display);
    CameraSetDisplaySize(m_hCamera, display.right - display.left, display.bottom - display.top);
    CameraSetTriggerMode(m_hCamera, 0);

    char title[kSettingTitleSize];
    snprintf(title, sizeof title, "[%s]%s", m_strCameraName, MessageText(kMsgCameraSettings));
    CameraCreateSettingPage(m_hCamera, m_hWnd, title, nullptr, nullptr, kSettingPageMask);
    // The library's settings are in place now; read the resolution they give before streaming.
    ImageResolution resolution = {};
    CameraGetImageResolution(m_hCamera, &resolution);

    m_FrameExchange.ResumeCapture();
    StartCaptureThread();
    SetTimer(kStatisticsTimer, kStatisticsTimerMs);
    CameraPlay(m_hCamera);
    if (CWnd* capture = GetDlgItem(IDC_CAPTURE)) capture->EnableWindow(TRUE);
}

// Sized for the largest frame the camera can deliver, with room to spare, so
// that no frame ever needs an allocation.
bool CPreviewWin::AllocateFrameBuffer() {
    CameraCapability capability = {};
    CameraGetCapability(m_hCamera, &capability);
    return m_FrameExchange.Allocate(capability.largestFrameWidth, capability.largestFrameHeight);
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
    snprintf(text, sizeof text, MessageText(entry), m_strCameraName, status);
    MessageBox(text, nullptr, MB_OK);
    PostMessage(WM_CLOSE);
}
