// The live preview window that owns the open camera while the source is enabled.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "camera/camera_records.h"
#include "framework/dialog.h"
#include "framework/static_ctrl.h"
#include "framework/status_bar.h"
#include "work_buffer.h"
#include "twain/twain_types.h"

// The header of the last frame the capture thread received, laid out like
// FrameHead. The capture thread writes it while the application's thread reads
// the size words, so every word is atomic. Only sizes of frames that fit the
// frame buffer are ever stored.
struct SharedFrameHead {
    std::atomic<uint32_t> mediaType{0};
    std::atomic<uint32_t> byteCount{0};
    std::atomic<int32_t> width{0};   // at 8
    std::atomic<int32_t> height{0};  // at 12
    std::atomic<uint32_t> reserved[12] = {};

    void Store(const FrameHead& head);
};
static_assert(sizeof(SharedFrameHead) == sizeof(FrameHead), "SharedFrameHead mirrors FrameHead");

// Where the display area starts (the width of the button panel), and the
// displayed-frame count at the last statistics tick; one window exists at a time.
extern int32_t g_nLeftPanelWidth;
extern int32_t g_nPrevDisplayedFrames;

class CPreviewWin : public CDialog {
public:
    // The device record is copied; the caller keeps its own.
    CPreviewWin(CWnd* parent, const CameraDevInfo* device, int (*notify)(TW_UINT16 message));
    ~CPreviewWin() override;

    // Opens the camera now instead of at the open timer's first tick; does
    // nothing once the timer has fired or when the dialog does not exist.
    void OpenCameraNow();

    // Whether a frame of this size may be processed into the frame buffer:
    // within the largest size the camera advertised.
    bool FrameFitsBuffer(const FrameHead& head) const;
    // Called under m_csFrame whenever m_pRgbBuffer receives another image.
    void SetFrameBufferSize(const FrameHead& head) {
        m_nFrameBufferWidth = head.width;
        m_nFrameBufferHeight = head.height;
    }

    // What the transfers use: the camera, the frame size (m_FrameHead.width
    // and .height, 0 until the first frame), the frame buffer under m_csFrame
    // (m_nMaxFramePixels pixels of 3 bytes at least), the pause request and the
    // overlay option.
    int32_t m_hCamera;  // positive while the camera is open, -1 otherwise
    CameraDevInfo m_DevInfo;
    char m_strCameraName[sizeof(CameraDevInfo) - offsetof(CameraDevInfo, friendlyName) + 1];
    int (*m_pfnNotify)(TW_UINT16 message);
    CStatic m_wndDisplay;
    HWND m_hDisplayWnd;
    int32_t m_nDisplayWidth;
    int32_t m_nDisplayHeight;
    SharedFrameHead m_FrameHead;
    uint8_t* m_pRgbBuffer;
    CRITICAL_SECTION m_csFrame;
    // The size of the image in m_pRgbBuffer, changed only together with it
    // under m_csFrame: m_FrameHead follows each frame only after its buffer
    // has been swapped in, so it cannot tell a transfer what it copies.
    int32_t m_nFrameBufferWidth;
    int32_t m_nFrameBufferHeight;
    std::atomic<int32_t> m_nPauseCapture;
    std::atomic<int32_t> m_bStopThread;
    std::atomic<int32_t> m_nDisplayedFrames;
    unsigned m_nThreadId;
    HANDLE m_hCaptureThread;
    CStatusBar m_wndStatusBar;
    int32_t m_nMinClientHeight;
    int32_t m_nMinClientWidth;
    float m_fDisplayFps;
    float m_fCaptureFps;
    FrameStatistic m_FrameStat;
    FrameStatistic m_PrevFrameStat;
    uint32_t m_dwLastStatTick;
    BOOL m_bIgnoreOverlayOnSnap;

    // The largest frame the camera delivers, from its capability record.
    int32_t m_nMaxFrameWidth;
    int32_t m_nMaxFrameHeight;
    size_t m_nMaxFramePixels;
    // The open timer is set and has not fired yet.
    bool m_bOpenPending = false;
    // 1 while the capture thread may still touch this object.
    std::atomic<int32_t> m_bThreadActive;
    // Where the capture thread processes the next frame.
    WorkBuffer m_WorkBuffer;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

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

    // camera_open.cpp
    void OpenCamera();
    bool AllocateFrameBuffer();
    void ReportOpenFailure(int status);

    // capture_thread.cpp
    bool StartCaptureThread();
    void RunCapture();
    void WaitForCaptureThread();

    // frame_statistics.cpp
    // False when no time has passed since the last tick.
    bool UpdateStatistics();
    void UpdateStatusLine();

    // panel_commands.cpp
    void ShowSettingPage(int page);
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

    friend unsigned __stdcall CaptureThreadProc(void* window);

    DECLARE_MESSAGE_MAP()
};
