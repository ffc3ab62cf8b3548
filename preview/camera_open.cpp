// Opening the chosen camera at the first tick of the open timer.
#include <malloc.h>

#include <cstdio>

#include "camera/camera_ops.h"
#include "camera/messages.h"
#include "preview_timers.h"
#include "preview_win.h"
#include "resources/resource_ids.h"

namespace {

constexpr uint32_t kSettingPageMask = 0xFFFFFF7F;  // every page but 7
constexpr size_t kSettingTitleSize = 64;
constexpr size_t kFrameBufferSpare = 1024;
constexpr size_t kFrameBufferAlignment = 16;
constexpr int kFrameBufferBytesPerPixel = 4;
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

    m_nPauseCapture.store(0);
    StartCaptureThread();
    SetTimer(kStatisticsTimer, kStatisticsTimerMs);
    CameraPlay(m_hCamera);
    if (CWnd* capture = GetDlgItem(IDC_CAPTURE)) capture->EnableWindow(TRUE);
}

// Sized for the largest frame the camera can deliver, with room to spare, so
// that no frame ever needs an allocation.
bool CPreviewWin::AllocateFrameBuffer() {
    _aligned_free(m_pRgbBuffer);
    m_pRgbBuffer = nullptr;
    _aligned_free(m_WorkBuffer.bytes);
    m_WorkBuffer.bytes = nullptr;
    CameraCapability capability = {};
    CameraGetCapability(m_hCamera, &capability);
    m_nMaxFrameWidth = capability.largestFrameWidth > 0 ? capability.largestFrameWidth : 0;
    m_nMaxFrameHeight = capability.largestFrameHeight > 0 ? capability.largestFrameHeight : 0;
    const uint64_t pixels = static_cast<uint64_t>(m_nMaxFrameWidth) * static_cast<uint64_t>(m_nMaxFrameHeight);
    const uint64_t bytes = pixels * kFrameBufferBytesPerPixel + kFrameBufferSpare;
    if (bytes > SIZE_MAX) return false;
    m_pRgbBuffer = static_cast<uint8_t*>(_aligned_malloc(static_cast<size_t>(bytes), kFrameBufferAlignment));
    if (m_pRgbBuffer == nullptr) return false;
    m_nMaxFramePixels = static_cast<size_t>(pixels);
    // Without it the capture loop still runs, processing under the lock.
    m_WorkBuffer.bytes = static_cast<uint8_t*>(_aligned_malloc(static_cast<size_t>(bytes), kFrameBufferAlignment));
    return true;
}

void CPreviewWin::ReportOpenFailure(int status) {
    char text[512];
    const int entry = status == CAMERA_STATUS_DEVICE_IS_OPENED ? kMsgAlreadyOpened : kMsgInitFailed;
    snprintf(text, sizeof text, MessageText(entry), m_strCameraName, status);
    MessageBox(text, nullptr, MB_OK);
    PostMessage(WM_CLOSE);
}
