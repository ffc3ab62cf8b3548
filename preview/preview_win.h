// The live preview window that owns the open camera while the source is enabled.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "camera/camera_records.h"

class CPreviewWin {
public:
    CPreviewWin() { InitializeCriticalSection(&m_csFrame); }
    ~CPreviewWin() { DeleteCriticalSection(&m_csFrame); }
    int m_hCamera = -1;
    FrameHead m_FrameHead = {};
    uint8_t* m_pRgbBuffer = nullptr;
    size_t m_nMaxFramePixels = 0;  // the frame buffer holds at most this many pixels
    CRITICAL_SECTION m_csFrame;
    volatile LONG m_nPauseCapture = 0;
    BOOL m_bIgnoreOverlayOnSnap = TRUE;
    char m_szTransferFile[256] = "";
};
