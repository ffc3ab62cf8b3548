// A session without the user interface: the camera's session with the one
// window the library paints into, hidden and never shown or activated, and
// nothing else: no dialog, no controls, no status bar, no timers. Nobody may
// be there to read a message, so none is shown.
#pragma once

#include <windows.h>

#include "capture/camera_session.h"
#include "preview_access.h"

class HiddenCapture final : public PreviewPort {
public:
    // The camera begins to open; null when memory for it cannot be had.
    static HiddenCapture* Create(const CameraDevInfo& device, PreviewNotifier notify);
    ~HiddenCapture() override;
    HiddenCapture(const HiddenCapture&) = delete;
    HiddenCapture& operator=(const HiddenCapture&) = delete;

    int CameraHandle() const override { return session_->Handle(); }
    // The window the library paints into; the template is the dialog's, unused here.
    void CreateHidden(int templateId, HWND parent) override;
    void ShowPreview() override {}
    // Waits for the camera's open and starts the capture; once.
    void OpenCameraNow() override;
    void ReportFailuresSilently() override {}
    int OpenFailure() const override { return openFailure_; }
    HWND PreviewWindowHandle() const override { return display_; }
    bool FillFrame(const FrameDest& dest) override { return session_->FillFrame(dest); }
    bool ReadFrame(FrameReader& reader) override { return session_->ReadFrame(reader); }
    void RequireNewFrame() override { session_->RequireNewFrame(); }
    void ClosePreview() override { RunCloseSequence(); }
    void Destroy() override;

private:
    HiddenCapture(CameraSession* session, PreviewNotifier notify) : session_(session), notify_(notify) {}
    static LRESULT CALLBACK DisplayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RunCloseSequence();

    CameraSession* session_;
    PreviewNotifier notify_;
    HWND display_ = nullptr;
    WNDPROC staticProc_ = nullptr;
    bool openPending_ = true;
    int openFailure_ = 0;
    bool closeRequested_ = false;
    // The close sequence of a failed open runs from the window's procedure,
    // where the application may disable the source: the object goes once the
    // procedure has returned.
    int handlerDepth_ = 0;
    bool deleteWhenIdle_ = false;
};
