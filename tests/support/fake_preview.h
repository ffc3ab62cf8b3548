// A stand-in for the preview window, as the TWAIN side sees it.
#pragma once

class CPreviewWin {
public:
    int m_hCamera = -1;
    char m_szTransferFile[256] = "";
};

// How often the close sequence ran since the last reset.
int FakePreviewShutdowns();
void ResetFakePreview();
