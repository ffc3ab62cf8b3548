// An open camera and its capture: the camera's open and close, the session's
// thread that opens the camera, pulls its frames and closes it again, the
// header of its last frame and the frame exchange the transfers copy from.
// The preview window, or the hidden capture of a session without the user
// interface, owns one; the session's thread holds it too while it runs, so
// that a thread a close leaves inside a driver that hangs still finds what
// it uses.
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

    // Starts the session's thread, which opens the camera (CameraInit and
    // the frame buffers its capability asks for) while the caller builds its
    // window. Once per session; the open's outcome is WaitForOpen's.
    void BeginOpen();
    // Waits for the open BeginOpen started: 0, or the library's status
    // (kStatusNoFrameBuffer when the buffers or the thread cannot be had;
    // CAMERA_STATUS_DEVICE_IS_OPENED without asking the library while a
    // session thread that an earlier close left inside this camera's driver
    // has not returned). The camera is closed again by the thread on a failure.
    int WaitForOpen();
    // Posts `message` to `window` once the open has ended, at once when it has.
    void PostWhenOpened(HWND window, UINT message);
    // The window the library paints into, sized to its client area, and
    // continuous capture; `repainted` is invalidated when the frame size changes.
    void AttachDisplay(HWND display, HWND repainted);
    // The resolution the library's settings give, the capture, CameraPlay.
    void Start();
    // Stops the capture; the session's thread closes the camera. It is waited
    // for at most kCloseWaitMs: one still inside the library then closes the
    // camera itself once it returns.
    void Close();

    // Positive while the camera is open, -1 otherwise.
    int Handle() const { return handle_.load(); }
    const CameraDevInfo& Device() const { return device_; }
    bool CaptureRunning() const { return capturing_.load() != 0 && stop_.load() == 0; }

    // The newest processed frame for a transfer, or one fetched from the
    // camera when none has arrived yet; false, copying nothing, when it does
    // not fit.
    bool FillFrame(const FrameDest& dest);
    bool ReadFrame(FrameReader& reader);
    // The next transfer takes a frame newer than the last one a transfer took.
    void RequireNewFrame() { exchange_.RequireNewerImage(); }

    // Whether transferred images leave the camera's overlay out.
    void LeaveOverlayOut(bool leaveOut) { leaveOverlayOut_.store(leaveOut ? 1 : 0); }
    // The last frame's size (0 until the first) and the frames shown so far.
    int32_t FrameWidth() const { return frameHead_.width.load(); }
    int32_t FrameHeight() const { return frameHead_.height.load(); }
    int32_t DisplayedFrames() const { return displayedFrames_.load(); }

    // How long a close waits for the session's thread.
    static constexpr DWORD kCloseWaitMs = 2000;

private:
    explicit CameraSession(const CameraDevInfo& device);
    ~CameraSession();

    // capture_thread.cpp: the session's thread.
    friend DWORD WINAPI SessionThreadProc(void* session);
    void RunSession();
    void RunCapture(int camera);
    // camera_session.cpp
    int OpenCamera(int* camera);
    bool HeldByLingeringSession() const;
    void EndOpen(int status);
    // At the thread's end, after its close of the camera.
    void EndSession();
    LiveCapture CaptureForTransfer() const;

    CameraDevInfo device_;
    std::atomic<int32_t> handle_{-1};
    std::atomic<int> references_{1};
    FrameExchange exchange_;
    SharedFrameHead frameHead_;
    HWND repainted_ = nullptr;
    std::atomic<int32_t> stop_{0};
    std::atomic<int32_t> capturing_{0};
    std::atomic<int32_t> leaveOverlayOut_{1};
    std::atomic<int32_t> displayedFrames_{0};
    HANDLE thread_ = nullptr;
    // Set when the open has ended, when the capture may begin, when the
    // close has stopped the camera (the thread closes it only then, never
    // while the stop is still inside the library), and when the thread has
    // closed it.
    HANDLE opened_ = nullptr;
    HANDLE go_ = nullptr;
    HANDLE closing_ = nullptr;
    HANDLE ended_ = nullptr;
    // Guards what the thread and the closing side hand each other: the
    // open's outcome and whom to tell, the camera's handle while a close may
    // come, and which of the two has the thread lingering.
    CRITICAL_SECTION lock_;
    int openStatus_ = 0;
    bool openEnded_ = false;
    HWND openedWindow_ = nullptr;
    UINT openedMessage_ = 0;
    bool begun_ = false;
    bool played_ = false;
    bool threadEnded_ = false;
    bool lingering_ = false;
    // Sessions whose thread a close left inside the driver.
    CameraSession* nextLingering_ = nullptr;
};
