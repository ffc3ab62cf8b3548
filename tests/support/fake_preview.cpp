#include "fake_preview.h"

#include <cstring>

#include "preview/fill_frame.h"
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

bool FillFrame(CPreviewWin& window, const FrameDest& dest) {
    ++window.fills;
    if (window.frame.empty() || !FrameFits(dest, window.frameWidth, window.frameHeight)) return false;
    WriteFrame(window.frame.data(), window.frameWidth, window.frameHeight, dest);
    return true;
}

const char* TransferFileName(const CPreviewWin& window) { return window.m_szTransferFile; }

uint8_t PatternByte(int row, int column, int channel) {
    return static_cast<uint8_t>(row * 31 + column * 7 + channel * 85 + 1);
}

void SetPatternFrame(CPreviewWin& window, int width, int height) {
    window.frameWidth = width;
    window.frameHeight = height;
    window.frame.resize(3 * static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) window.frame[(static_cast<size_t>(row) * width + x) * 3 + c] = PatternByte(row, x, c);
}

int FakePreviewShutdowns() { return g_shutdowns; }
void ResetFakePreview() { g_shutdowns = 0; }
