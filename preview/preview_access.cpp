#include "preview_access.h"

#include <cstring>

#include "preview_win.h"

int PreviewCameraHandle(const CPreviewWin& window) { return window.m_hCamera; }

void PreviewSetTransferFile(CPreviewWin& window, const char* fileName) {
    strncpy(window.m_szTransferFile, fileName, sizeof window.m_szTransferFile - 1);
    window.m_szTransferFile[sizeof window.m_szTransferFile - 1] = '\0';
}

void ShutDownPreviewWindow(SourceContext& context) {
    delete context.previewWin;
    context.previewWin = nullptr;
}
