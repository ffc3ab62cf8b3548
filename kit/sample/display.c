/* The preview: each processed frame as large as fits into the display area
 * of the source's window, keeping its proportions, centred between black
 * bars. */
#include "sample_camera.h"

int VXCAM_API CameraDisplayInit(int handle, HWND window) {
    int status = SAMPLE_STATUS_INVALID_HANDLE;
    RECT area = {0, 0, 0, 0};
    if (window != NULL) GetClientRect(window, &area);
    AcquireSRWLockExclusive(&g_sampleCamera.lock);
    if (SampleIsOpen(handle)) {
        g_sampleCamera.window = window;
        g_sampleCamera.displayWidth = area.right - area.left;
        g_sampleCamera.displayHeight = area.bottom - area.top;
        status = CAMERA_STATUS_SUCCESS;
    }
    ReleaseSRWLockExclusive(&g_sampleCamera.lock);
    return status;
}

int VXCAM_API CameraSetDisplaySize(int handle, int width, int height) {
    int status = SAMPLE_STATUS_INVALID_HANDLE;
    if (width < 0 || height < 0) return SAMPLE_STATUS_BAD_ARGUMENT;
    AcquireSRWLockExclusive(&g_sampleCamera.lock);
    if (SampleIsOpen(handle)) {
        g_sampleCamera.displayWidth = width;
        g_sampleCamera.displayHeight = height;
        status = CAMERA_STATUS_SUCCESS;
    }
    ReleaseSRWLockExclusive(&g_sampleCamera.lock);
    return status;
}

/* The largest rectangle of the frame's proportions within width x height,
 * centred in it. */
static RECT FittedFrame(int width, int height) {
    RECT fitted;
    int fittedWidth = width;
    int fittedHeight = (int)((LONGLONG)width * SAMPLE_HEIGHT / SAMPLE_WIDTH);
    if (fittedHeight > height) {
        fittedHeight = height;
        fittedWidth = (int)((LONGLONG)height * SAMPLE_WIDTH / SAMPLE_HEIGHT);
    }
    fitted.left = (width - fittedWidth) / 2;
    fitted.top = (height - fittedHeight) / 2;
    fitted.right = fitted.left + fittedWidth;
    fitted.bottom = fitted.top + fittedHeight;
    return fitted;
}

/* The bars beside or below the frame. */
static void PaintBars(HDC dc, int width, int height, const RECT* frame) {
    PatBlt(dc, 0, 0, frame->left, height, BLACKNESS);
    PatBlt(dc, frame->right, 0, width - frame->right, height, BLACKNESS);
    PatBlt(dc, frame->left, 0, frame->right - frame->left, frame->top, BLACKNESS);
    PatBlt(dc, frame->left, frame->bottom, frame->right - frame->left, height - frame->bottom, BLACKNESS);
}

/* Called from the source's capture thread: a window's device context may be
 * had from any thread. The frame's packed rows of 640 x 3 bytes are already
 * the four-byte aligned rows of a bottom-up bitmap. */
int VXCAM_API CameraDisplayRGB24(int handle, uint8_t* rgb, FrameHead* head) {
    BITMAPINFO info;
    HWND window;
    int width;
    int height;
    RECT frame;
    HDC dc;
    int status = SAMPLE_STATUS_INVALID_HANDLE;
    if (rgb == NULL || head == NULL) return SAMPLE_STATUS_BAD_ARGUMENT;
    if (head->width != SAMPLE_WIDTH || head->height != SAMPLE_HEIGHT) return SAMPLE_STATUS_BAD_ARGUMENT;
    AcquireSRWLockShared(&g_sampleCamera.lock);
    if (SampleIsOpen(handle)) status = CAMERA_STATUS_SUCCESS;
    window = g_sampleCamera.window;
    width = g_sampleCamera.displayWidth;
    height = g_sampleCamera.displayHeight;
    ReleaseSRWLockShared(&g_sampleCamera.lock);
    if (status != CAMERA_STATUS_SUCCESS) return status;
    if (window == NULL) return SAMPLE_STATUS_FAILED;
    if (width <= 0 || height <= 0) return CAMERA_STATUS_SUCCESS; /* nothing to paint into */

    ZeroMemory(&info, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = SAMPLE_WIDTH;
    info.bmiHeader.biHeight = SAMPLE_HEIGHT; /* positive: bottom row first */
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    dc = GetDC(window);
    if (dc == NULL) return SAMPLE_STATUS_FAILED;
    frame = FittedFrame(width, height);
    PaintBars(dc, width, height, &frame);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, 0, 0, SAMPLE_WIDTH,
                  SAMPLE_HEIGHT, rgb, &info, DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(window, dc);
    return CAMERA_STATUS_SUCCESS;
}
