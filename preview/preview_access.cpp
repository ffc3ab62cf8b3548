// What the TWAIN side asks of the preview window, and the module's entries
// of the table it opens windows through.
#include "preview_access.h"

#include <new>

#include "framework/activation_context.h"
#include "framework/module_hold.h"
#include "preview_win.h"

namespace {

// The system refuses a dialog whose parent is no window (a made-up handle,
// one already destroyed): the preview then stands on its own.
HWND UsableParent(HWND parent) { return parent != nullptr && ::IsWindow(parent) ? parent : nullptr; }

}  // namespace

PreviewPort* NewPreviewWindow(HWND parent, const CameraDevInfo& device, PreviewNotifier notify) {
    CPreviewWin* window = new (std::nothrow) CPreviewWin(CWnd::FromHandle(UsableParent(parent)), &device, notify);
    if (window != nullptr && !window->HasSession()) {
        delete window;
        return nullptr;
    }
    if (window != nullptr) HoldModule();
    return window;
}

int CPreviewWin::CameraHandle() const { return m_pSession != nullptr ? m_pSession->Handle() : -1; }

// Under the module's manifest, so that the window's controls are those of the
// common controls it declares.
void CPreviewWin::CreateHidden(int templateId, HWND parent) {
    ModuleActivationScope scope;
    Create(static_cast<UINT>(templateId), CWnd::FromHandle(UsableParent(parent)));
}

void CPreviewWin::ShowPreview() { ShowWindow(SW_SHOW); }

// The open may show a message box, whose loop may run a close of the source.
void CPreviewWin::OpenCameraNow() {
    HandlerScope busy(*this);
    OpenPendingCamera();
}

HWND CPreviewWin::PreviewWindowHandle() const { return GetSafeHwnd(); }

bool CPreviewWin::FillFrame(const FrameDest& dest) { return m_pSession->FillFrame(dest); }

bool CPreviewWin::ReadFrame(FrameReader& reader) { return m_pSession->ReadFrame(reader); }

void CPreviewWin::RequireNewFrame() { m_pSession->RequireNewFrame(); }

// The close sequence runs inside the call: the camera is closed before the
// window goes. A window that went with its thread runs it here, without itself.
void CPreviewWin::ClosePreview() {
    if (::IsWindow(GetSafeHwnd()))
        ::SendMessageA(GetSafeHwnd(), WM_CLOSE, 0, 0);
    else
        RunCloseSequence();
}

// The TWAIN side forgets the window when it returns from here; a handler of
// the window that showed a modal window and led here still runs on it.
void DeletePreviewWindow(PreviewPort* window) {
    if (window != nullptr) window->Destroy();
}

void CPreviewWin::Destroy() {
    if (IsHandling()) {
        m_bDeleteWhenIdle = true;
        return;
    }
    delete this;
    ReleaseModuleHold();
}

void CPreviewWin::OnHandlersReturned() {
    if (!m_bDeleteWhenIdle) return;
    m_bDeleteWhenIdle = false;
    // The last hold may unload the module, and a handler's return runs on in
    // the module's own code: its release waits for the next call from the host.
    ReleaseModuleHoldLater();
    delete this;
}
