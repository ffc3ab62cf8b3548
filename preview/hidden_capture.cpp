#include "hidden_capture.h"

#include <new>

#include "framework/diag_log.h"
#include "framework/module_hold.h"
#include "framework/module_instance.h"

namespace {

// The library paints at the size of the preview's display area; nobody sees it.
constexpr int kDisplayWidth = 640;
constexpr int kDisplayHeight = 480;
const wchar_t kOwnerProperty[] = L"Vexelor.HiddenCapture";

}  // namespace

HiddenCapture* HiddenCapture::Create(const CameraDevInfo& device, PreviewNotifier notify) {
    CameraSession* session = CameraSession::Create(device);
    if (session == nullptr) return nullptr;
    auto* capture = new (std::nothrow) HiddenCapture(session, notify);
    if (capture == nullptr) {
        session->Release();
        return nullptr;
    }
    session->BeginOpen();
    return capture;
}

// A session thread that a close left inside the library holds the session
// on: it goes with whichever lets go last.
HiddenCapture::~HiddenCapture() {
    session_->Close();
    session_->Release();
    if (display_ != nullptr && ::IsWindow(display_)) ::DestroyWindow(display_);
}

// Never shown, so never activated; a popup without owner, so that it lives
// as long as the capture whatever the application does with its windows.
void HiddenCapture::CreateHidden(int, HWND) {
    display_ = ::CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, kDisplayWidth,
                                 kDisplayHeight, nullptr, nullptr, g_hModuleInstance, nullptr);
    if (display_ == nullptr) return;
    ::SetPropW(display_, kOwnerProperty, this);
    staticProc_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(display_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HiddenCapture::DisplayProc)));
}

void HiddenCapture::OpenCameraNow() {
    if (!openPending_ || display_ == nullptr) return;
    openPending_ = false;
    const int status = session_->WaitForOpen();
    if (status != 0) {
        DIAG_LOG("the camera could not be opened: status %d", status);
        openFailure_ = status;
        // Told the way the preview tells it: its close asks the application
        // to close the source, once the application's loop runs.
        ::PostMessageW(display_, WM_CLOSE, 0, 0);
        return;
    }
    session_->AttachDisplay(display_, nullptr);
    session_->Start();
}

void HiddenCapture::RunCloseSequence() {
    openPending_ = false;
    session_->Close();
    if (closeRequested_) return;
    closeRequested_ = true;
    notify_(MSG_CLOSEDSREQ);
}

void HiddenCapture::Destroy() {
    if (handlerDepth_ > 0) {
        deleteWhenIdle_ = true;
        return;
    }
    delete this;
    ReleaseModuleHold();
}

LRESULT CALLBACK HiddenCapture::DisplayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* capture = static_cast<HiddenCapture*>(::GetPropW(window, kOwnerProperty));
    if (capture == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
    const WNDPROC staticProc = capture->staticProc_;
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(staticProc));
        ::RemovePropW(window, kOwnerProperty);
        capture->display_ = nullptr;
        return ::CallWindowProcW(staticProc, window, message, wParam, lParam);
    }
    // The default would destroy the window: the close sequence ends the session instead.
    if (message != WM_CLOSE) return ::CallWindowProcW(staticProc, window, message, wParam, lParam);
    ++capture->handlerDepth_;
    capture->RunCloseSequence();
    if (--capture->handlerDepth_ == 0 && capture->deleteWhenIdle_) {
        // The last hold may unload the module, and this procedure runs on in
        // the module's own code: its release waits for the next call from the host.
        ReleaseModuleHoldLater();
        delete capture;
    }
    return 0;
}

PreviewPort* NewHiddenCapture(const CameraDevInfo& device, PreviewNotifier notify) {
    HiddenCapture* capture = HiddenCapture::Create(device, notify);
    if (capture != nullptr) HoldModule();
    return capture;
}
