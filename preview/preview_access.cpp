#include "preview_access.h"

#include <cstring>
#include <new>

#include "framework/module_hold.h"
#include "preview_win.h"
#include "twain/activation_context.h"

int PreviewCameraHandle(const CPreviewWin& window) { return window.m_hCamera; }

void PreviewSetTransferFile(CPreviewWin& window, const char* fileName) {
    strncpy(window.m_szTransferFile, fileName, sizeof window.m_szTransferFile - 1);
    window.m_szTransferFile[sizeof window.m_szTransferFile - 1] = '\0';
}

CPreviewWin* NewPreviewWindow(HWND parent, const CameraDevInfo& device) {
    CPreviewWin* window = new (std::nothrow) CPreviewWin(CWnd::FromHandle(parent), &device);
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

void ShutDownPreviewWindow(SourceContext& context) {
    if (context.previewWin == nullptr) return;
    SendMessageA(PreviewWindowHandle(*context.previewWin), WM_CLOSE, 0, 0);
    DeletePreviewWindow(context.previewWin);
    context.previewWin = nullptr;
    context.hDialogWnd = nullptr;
}
