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
    if (window != nullptr) HoldModule();
    return window;
}

int CPreviewWin::CameraHandle() const { return m_hCamera; }

// Under the module's manifest, so that the window's controls are those of the
// common controls it declares.
void CPreviewWin::CreateHidden(int templateId, HWND parent) {
    ModuleActivationScope scope;
    Create(static_cast<UINT>(templateId), CWnd::FromHandle(UsableParent(parent)));
}

void CPreviewWin::ShowPreview() { ShowWindow(SW_SHOW); }

HWND CPreviewWin::PreviewWindowHandle() const { return GetSafeHwnd(); }

// The close sequence runs inside the call: the camera is closed before the window goes.
void CPreviewWin::ClosePreview() { ::SendMessageA(GetSafeHwnd(), WM_CLOSE, 0, 0); }

void DeletePreviewWindow(PreviewPort* window) {
    if (window == nullptr) return;
    delete window;
    ReleaseModuleHold();
}
