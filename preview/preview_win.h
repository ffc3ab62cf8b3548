// The live preview window that owns the open camera while the source is enabled.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "camera/camera_name.h"
#include "camera/camera_records.h"
#include "capture/camera_session.h"
#include "framework/dialog.h"
#include "framework/static_ctrl.h"
#include "framework/status_bar.h"
#include "preview_access.h"
#include "records/twain_types.h"

// Where the display area starts (the width of the button panel), and the
// displayed-frame count at the last statistics tick; one window exists at a time.
extern int32_t g_nLeftPanelWidth;
extern int32_t g_nPrevDisplayedFrames;

class CPreviewWin : public CDialog, public PreviewPort {
public:
    // The device record is copied; the caller keeps its own.
    CPreviewWin(CWnd* parent, const CameraDevInfo* device, int (*notify)(TW_UINT16 message));
    ~CPreviewWin() override;

    // What the TWAIN side asks of the window (preview_access.cpp).
    int CameraHandle() const override;
    void CreateHidden(int templateId, HWND parent) override;
    void ShowPreview() override;
    // Opens the camera now instead of at the open timer's first tick; does
    // nothing once the timer has fired or when the dialog does not exist.
    void OpenCameraNow() override;
    void ReportFailuresSilently() override;
    int OpenFailure() const override;
    HWND PreviewWindowHandle() const override;
    bool FillFrame(const FrameDest& dest) override;
    bool ReadFrame(FrameReader& reader) override;
    void RequireNewFrame() override;
    void ClosePreview() override;
    // While one of the window's handlers runs the object goes once the
    // outermost handler has returned.
    void Destroy() override;

    // False when memory for its camera session could not be had: such a
    // window is deleted again unused.
    bool HasSession() const { return m_pSession != nullptr; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnHandlersReturned() override;

private:
    // preview_win.cpp
    void OnClose();
    void RunCloseSequence();
    void OnCapture();
    void OnSize(UINT type, int cx, int cy);
    void OnSizing(UINT side, RECT* rect);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnTimer(UINT_PTR id);
    LRESULT OnCameraOpened(WPARAM, LPARAM);

    // preview_win.cpp: completes the camera's open once, without counting it as a handler.
    void OpenPendingCamera();

    // camera_open.cpp
    void OpenCamera();
    void ReportOpenFailure(int status);

    // frame_statistics.cpp
    // False when no time has passed since the last tick.
    bool UpdateStatistics();
    void UpdateStatusLine();

    // panel_commands.cpp
    void ShowSettingPage(int page);
    // The library's settings window, made when a settings button is first
    // pressed; false, with the settings buttons disabled, when the library
    // cannot make it.
    bool MakeSettingsWindow();
    void OnPageResolution();
    void OnPageColor();
    void OnPageLut();
    void OnPageTransform();
    void OnPageExposure();
    void OnPageVideo();
    void OnPageOverlay();
    void OnPageIo();
    void OnIgnoreOverlay();
    void OnZoomIn();
    void OnZoomOut();
    void ApplyZoom(float ratio);

    // The camera, its capture and the frames the transfers copy.
    CameraSession* m_pSession = nullptr;
    CameraDevInfo m_DevInfo = {};
    char m_strCameraName[kCameraNameSize] = {};
    int (*m_pfnNotify)(TW_UINT16 message) = nullptr;
    CStatic m_wndDisplay;
    HWND m_hDisplayWnd = nullptr;
    int32_t m_nDisplayWidth = 0;
    int32_t m_nDisplayHeight = 0;
    CStatusBar m_wndStatusBar;
    int32_t m_nMinClientHeight = 0;
    int32_t m_nMinClientWidth = 0;
    float m_fDisplayFps = 0;
    float m_fCaptureFps = 0;
    FrameStatistic m_FrameStat = {};
    FrameStatistic m_PrevFrameStat = {};
    uint32_t m_dwLastStatTick = 0;
    BOOL m_bIgnoreOverlayOnSnap = TRUE;
    // The camera's open has begun and the window has not completed it yet.
    bool m_bOpenPending = true;
    bool m_bSettingsWindowMade = false;
    // Without the user interface: open failures show no message box.
    bool m_bSilentFailures = false;
    // The library's status of the failed open (camera_open.cpp), 0 when none failed.
    int m_nOpenFailure = 0;
    // This window has asked the application to close it since it was made.
    bool m_bCloseRequested = false;
    bool m_bDeleteWhenIdle = false;

    DECLARE_MESSAGE_MAP()
};
