#include "fake_preview.h"

#include <cstring>

#include "preview/preview_access.h"

namespace {
int g_shutdowns = 0;
}

int PreviewCameraHandle(const CPreviewWin& window) { return window.m_hCamera; }

void PreviewSetTransferFile(CPreviewWin& window, const char* fileName) {
    strncpy(window.m_szTransferFile, fileName, sizeof window.m_szTransferFile - 1);
}

void ShutDownPreviewWindow(SourceContext& context) {
    ++g_shutdowns;
    delete context.previewWin;
    context.previewWin = nullptr;
}

int FakePreviewShutdowns() { return g_shutdowns; }
void ResetFakePreview() { g_shutdowns = 0; }
