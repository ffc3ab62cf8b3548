// An open camera and its capture: the camera's open and close, the capture
// thread, the header of its last frame and the frame exchange the transfers
// copy from. The preview window owns one; the capture thread holds it too
// while it runs, so that a thread a close leaves inside a driver that hangs
// still finds what it uses.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "camera/camera_records.h"
#include "frames/fill_frame.h"
#include "frames/frame_exchange.h"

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

class CameraSession {
public:
    // A session for `device` (the record is copied), closed, held once by
    // the caller; null when memory for it cannot be had.
    static CameraSession* Create(const CameraDevInfo& device);
    void AddRef() { references_.fetch_add(1); }
    void Release();
    CameraSession(const CameraSession&) = delete;
    CameraSession& operator=(const CameraSession&) = delete;

    // CameraInit and the frame buffers the camera's capability asks for.
    // 0, or the library's status (kStatusNoFrameBuffer when the buffers
    // cannot be had, the camera closed again); CAMERA_STATUS_DEVICE_IS_OPENED
    // without asking the library while a capture thread that an earlier close
    // left inside this camera's driver has not returned.
    int Open();
    // The window the library paints into, sized to its client area, and
    // continuous capture; `repainted` is invalidated when the frame size changes.
    void AttachDisplay(HWND display, HWND repainted);
    // The resolution the library's settings give, the capture thread, CameraPlay.
    void Start();
    // Stops the capture and closes the camera. The capture thread is waited
    // for at most kCloseWaitMs: one still inside the library then is left to
    // close the camera itself once it returns.
    void Close();

    // Positive while the camera is open, -1 otherwise.
    int Handle() const { return handle_.load(); }
    const CameraDevInfo& Device() const { return device_; }
    bool CaptureRunning() const { return threadActive_.load() != 0 && stop_.load() == 0; }

    // The newest processed frame for a transfer, or one fetched from the
    // camera when none has arrived yet; false, copying nothing, when it does
    // not fit.
    bool FillFrame(const FrameDest& dest);
    bool ReadFrame(FrameReader& reader);

    // Whether transferred images leave the camera's overlay out.
    void LeaveOverlayOut(bool leaveOut) { leaveOverlayOut_.store(leaveOut ? 1 : 0); }
    // The last frame's size (0 until the first) and the frames shown so far.
    int32_t FrameWidth() const { return frameHead_.width.load(); }
    int32_t FrameHeight() const { return frameHead_.height.load(); }
    int32_t DisplayedFrames() const { return displayedFrames_.load(); }

    // How long a close waits for the capture thread.
    static constexpr DWORD kCloseWaitMs = 2000;

private:
    explicit CameraSession(const CameraDevInfo& device);
    ~CameraSession();

    LiveCapture CaptureForTransfer() const;
    bool StartCaptureThread();
    void RunCapture();
    // At the capture thread's end: closes the camera when the close left it to.
    void EndCapture(int camera);
    // At a close whose wait ran out: true when the thread is left the camera to close.
    bool LeaveCameraToThread();
    friend DWORD WINAPI CaptureThreadProc(void* session);

    CameraDevInfo device_;
    std::atomic<int32_t> handle_{-1};
    std::atomic<int> references_{1};
    FrameExchange exchange_;
    SharedFrameHead frameHead_;
    HWND repainted_ = nullptr;
    std::atomic<int32_t> stop_{0};
    std::atomic<int32_t> threadActive_{0};
    std::atomic<int32_t> leaveOverlayOut_{1};
    std::atomic<int32_t> displayedFrames_{0};
    HANDLE thread_ = nullptr;
    // Between the close and the capture thread's end: which of the two closes the camera.
    CRITICAL_SECTION endLock_;
    bool threadEnded_ = false;
    bool leftToThread_ = false;
    // Sessions whose capture thread a close left inside the driver.
    CameraSession* nextLingering_ = nullptr;
};
