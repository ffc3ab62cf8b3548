#include "frame_output.h"

#include <windows.h>

#include <cstring>

#include "demosaic.h"
#include "sim_camera.h"
#include "simcam_status.h"
#include "test_pattern.h"

namespace {

bool ReasonableSize(const FrameHead* head) {
    return head->width > 0 && head->height > 0 && head->width <= kMaxFrameSide && head->height <= kMaxFrameSide;
}

void PutPixel(uint8_t* p) {
    p[0] = test_pattern::kCrossLineColour.b;
    p[1] = test_pattern::kCrossLineColour.g;
    p[2] = test_pattern::kCrossLineColour.r;
}

}  // namespace

int ProcessFrame(int handle, const uint8_t* raw, uint8_t* bgr, const FrameHead* head) {
    SimCamera* camera = LockCamera(handle);
    if (camera == nullptr) return SIMCAM_STATUS_INVALID_HANDLE;
    int result = camera->config.faults.processStatus;
    FrameSize size;
    if (result == 0) result = HeldFrameSize(camera, raw, &size);
    if (result == 0 && (head->width != size.width || head->height != size.height))
        result = SIMCAM_STATUS_INVALID_ARGUMENT;
    UnlockCamera(camera);
    // The frame stays ours while the caller holds it, so it is read unlocked.
    if (result == 0) DemosaicToBgrBottomUp(raw, size.width, size.height, bgr);
    return result;
}

int DrawOverlay(int handle, uint8_t* bgr, const FrameHead* head) {
    SimCamera* camera = LockCamera(handle);
    if (camera == nullptr) return SIMCAM_STATUS_INVALID_HANDLE;
    bool crossLine = camera->crossLine;
    UnlockCamera(camera);
    if (!ReasonableSize(head)) return SIMCAM_STATUS_INVALID_ARGUMENT;
    if (!crossLine) return 0;
    const int width = head->width, height = head->height;
    const size_t stride = static_cast<size_t>(width) * 3;
    uint8_t* middleRow = bgr + static_cast<size_t>(height - 1 - height / 2) * stride;
    for (int x = 0; x < width; ++x) PutPixel(middleRow + 3 * x);
    for (int y = 0; y < height; ++y) PutPixel(bgr + y * stride + 3 * (width / 2));
    return 0;
}

int PaintFrame(int handle, const uint8_t* bgr, const FrameHead* head) {
    SimCamera* camera = LockCamera(handle);
    if (camera == nullptr) return SIMCAM_STATUS_INVALID_HANDLE;
    HWND window = camera->displayWindow;
    int targetWidth = camera->displayWidth, targetHeight = camera->displayHeight;
    UnlockCamera(camera);
    if (!ReasonableSize(head)) return SIMCAM_STATUS_INVALID_ARGUMENT;
    if (window == nullptr || !IsWindow(window)) return SIMCAM_STATUS_FAILED;
    if (targetWidth == 0 || targetHeight == 0) return 0;

    const int width = head->width, height = head->height;
    const size_t packed = static_cast<size_t>(width) * 3;
    const size_t padded = (packed + 3) & ~static_cast<size_t>(3);
    // The paint memory lives as long as the process; the lock keeps two
    // painting threads from sharing it.
    AcquireSRWLockExclusive(&camera->paintLock);
    const uint8_t* bits = bgr;
    int result = 0;
    if (padded != packed) {
        if (padded * height > camera->paintBytes || camera->paintMemory == nullptr) {
            result = SIMCAM_STATUS_INVALID_ARGUMENT;
        } else {
            for (int y = 0; y < height; ++y) {
                uint8_t* row = camera->paintMemory + y * padded;
                memcpy(row, bgr + y * packed, packed);
                memset(row + packed, 0, padded - packed);
            }
            bits = camera->paintMemory;
        }
    }
    if (result == 0) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;  // bottom row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        HDC dc = GetDC(window);
        if (dc == nullptr) {
            result = SIMCAM_STATUS_FAILED;
        } else {
            SetStretchBltMode(dc, COLORONCOLOR);
            if (StretchDIBits(dc, 0, 0, targetWidth, targetHeight, 0, 0, width, height, bits, &info, DIB_RGB_COLORS,
                              SRCCOPY) == 0)
                result = SIMCAM_STATUS_FAILED;
            ReleaseDC(window, dc);
        }
    }
    ReleaseSRWLockExclusive(&camera->paintLock);
    return result;
}
