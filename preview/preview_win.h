// The live preview window that owns the open camera while the source is enabled.
#pragma once

#include <windows.h>

class CPreviewWin {
public:
    CPreviewWin() = default;
    int m_hCamera = -1;
    char m_szTransferFile[256] = "";
};
