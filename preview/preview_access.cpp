#include "preview_access.h"

#include <cstring>
#include <new>

#include "framework/module_hold.h"
#include "preview_win.h"
#include "framework/activation_context.h"

int PreviewCameraHandle(const CPreviewWin& window) { return window.m_hCamera; }

CPreviewWin* NewPreviewWindow(HWND parent, const CameraDevInfo& device, PreviewNotifier notify) {
    CPreviewWin* window = new (std::nothrow) CPreviewWin(CWnd::FromHandle(parent), &device, notify);
    if (window != nullptr) HoldModule();
    return window;
}

// Under the module's manifest, so that the window's controls are those of the
// common controls it declares.
void CreatePreviewDialog(CPreviewWin& window, int templateId, HWND parent) {
    ModuleActivationScope scope;
    window.Create(static_cast<UINT>(templateId), CWnd::FromHandle(parent));
}

void ShowPreviewWindow(CPreviewWin& window) { window.ShowWindow(SW_SHOW); }

void OpenPreviewCamera(CPreviewWin& window) { window.OpenCameraNow(); }

HWND PreviewWindowHandle(const CPreviewWin& window) { return window.GetSafeHwnd(); }

void DeletePreviewWindow(CPreviewWin* window) {
    if (window == nullptr) return;
    delete window;
    ReleaseModuleHold();
}

void ShutDownPreviewWindow(CPreviewWin* window) {
    if (window == nullptr) return;
    SendMessageA(PreviewWindowHandle(*window), WM_CLOSE, 0, 0);
    DeletePreviewWindow(window);
}
