// What the TWAIN side asks of the preview window, and the module's entries
// of the table it opens windows through.
#include "preview_access.h"

#include <new>

#include "framework/activation_context.h"
#include "framework/module_hold.h"
#include "preview_win.h"

PreviewPort* NewPreviewWindow(HWND parent, const CameraDevInfo& device, PreviewNotifier notify) {
    CPreviewWin* window = new (std::nothrow) CPreviewWin(CWnd::FromHandle(parent), &device, notify);
    if (window != nullptr) HoldModule();
    return window;
}

int CPreviewWin::CameraHandle() const { return m_hCamera; }

// Under the module's manifest, so that the window's controls are those of the
// common controls it declares.
void CPreviewWin::CreateHidden(int templateId, HWND parent) {
    ModuleActivationScope scope;
    Create(static_cast<UINT>(templateId), CWnd::FromHandle(parent));
}

void CPreviewWin::ShowPreview() { ShowWindow(SW_SHOW); }

HWND CPreviewWin::PreviewWindowHandle() const { return GetSafeHwnd(); }

bool CPreviewWin::FillFrame(const FrameDest& dest) {
    // The header follows every frame the camera sends, processed or not; the
    // frame buffer holds an image only once a frame has been processed into it.
    const bool frameArrived = m_FrameHead.width != 0 && m_FrameHead.height != 0;
    const LiveCapture capture{m_hCamera, frameArrived && m_nDisplayedFrames.load() > 0, !m_bIgnoreOverlayOnSnap};
    return CopyOrFetchFrame(m_FrameExchange, capture, dest);
}

// The close sequence runs inside the call: the camera is closed before the window goes.
void CPreviewWin::ClosePreview() { ::SendMessageA(GetSafeHwnd(), WM_CLOSE, 0, 0); }

void DeletePreviewWindow(PreviewPort* window) {
    if (window == nullptr) return;
    delete window;
    ReleaseModuleHold();
}
