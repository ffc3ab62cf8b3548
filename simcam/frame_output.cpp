/*
 * Turns a held raw frame into packed 24-bit pixels, draws the cross line into them and paints the
 * result in the display window. The three steps share the caller's pixel buffer: rows of width
 * times 3 bytes, bottom row first, blue before green before red. Each step looks the camera up by
 * handle, copies what it needs under the camera lock and does the slow work after releasing it, so
 * the producer thread can go on. Only processing requires the raw frame to be still held; overlay
 * and painting rely on the frame head for the size.
 */
#include "frame_output.h"

#include <windows.h>

#include <cstring>

#include "demosaic.h"
#include "sim_camera.h"
#include "simcam_status.h"
#include "test_pattern.h"

namespace {

// The head comes from the caller, so its sides are checked before offsets into the pixel buffer
// are computed from them.
bool ReasonableSize(const FrameHead* head) {
    return head->width > 0 && head->height > 0 && head->width <= kMaxFrameSide && head->height <= kMaxFrameSide;
}

// The frame reduced to the display size by picking the nearest pixel, into
// padded rows, as the painting of a camera library does before it blits:
// stretching a whole large frame in GDI costs about a frame period.
void ShrinkToDisplay(const uint8_t* bgr, int width, int height, uint8_t* out, int outWidth, int outHeight,
                     size_t outStride) {
    const size_t stride = static_cast<size_t>(width) * 3;
    for (int y = 0; y < outHeight; ++y) {
        // The multiplication comes before the division, which keeps the rows evenly spread:
        // reducing 1200 rows to 600, output row 100 reads source row 200.
        const uint8_t* row = bgr + static_cast<size_t>(y) * height / outHeight * stride;
        uint8_t* target = out + static_cast<size_t>(y) * outStride;
        // Column x * width / outWidth, stepped without a division per pixel.
        const int step = width / outWidth, carry = width % outWidth;
        // The remainder carries the fraction of a column. From width 10 to 4, step and carry are
        // both 2 and the columns read are 0, 2, 5 and 7. The carry is smaller than outWidth, so
        // one subtraction per pixel is enough.
        for (int x = 0, column = 0, remainder = 0; x < outWidth; ++x, target += 3) {
            const uint8_t* p = row + static_cast<size_t>(column) * 3;
            target[0] = p[0], target[1] = p[1], target[2] = p[2];
            column += step;
            remainder += carry;
            if (remainder >= outWidth) remainder -= outWidth, ++column;
        }
        // Clears the padding at the end of the row, so no bytes of an earlier paint remain there.
        memset(target, 0, outStride - static_cast<size_t>(outWidth) * 3);
    }
}

// Where the frame goes in the display area: as large as fits with the
// frame's own proportions, centred, the rest left to bars.
struct Placement {
    // In pixels of the display area, with x and y at the top left corner.
    int x, y, width, height;
};

// Compares the proportions by cross-multiplying in 64 bits, without rounding or overflow, then
// shrinks one side, rounded to the nearest pixel. A frame of 1280 by 960 in an area of 800 by 400
// gives 512000 against 768000, so the width becomes 533 and x becomes 133.
Placement FitInto(int width, int height, int areaWidth, int areaHeight) {
    Placement place = {0, 0, areaWidth, areaHeight};
    const int64_t wide = static_cast<int64_t>(width) * areaHeight, tall = static_cast<int64_t>(height) * areaWidth;
    if (wide > tall)
        place.height = static_cast<int>((2 * tall / width + 1) / 2);
    else if (wide < tall)
        place.width = static_cast<int>((2 * wide / height + 1) / 2);
    // A very flat or narrow frame can round to zero: 4000 by 1 in an area of 100 by 100 gives
    // height 0, raised to 1 here.
    if (place.width < 1) place.width = 1;
    if (place.height < 1) place.height = 1;
    place.x = (areaWidth - place.width) / 2;
    place.y = (areaHeight - place.height) / 2;
    return place;
}

// The parts of the display area beside or below the frame.
void PaintBars(HDC dc, const Placement& place, int areaWidth, int areaHeight) {
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT bars[4] = {{0, 0, areaWidth, place.y},
                    {0, place.y + place.height, areaWidth, areaHeight},
                    {0, place.y, place.x, place.y + place.height},
                    {place.x + place.width, place.y, areaWidth, place.y + place.height}};
    // FitInto leaves bars on one pair of sides at most, so the other rectangles are empty and
    // skipped.
    for (const RECT& bar : bars)
        if (bar.right > bar.left && bar.bottom > bar.top) FillRect(dc, &bar, black);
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
    // Yields the size stored with the frame when it was painted, so a change of resolution since
    // then does not matter. The caller's head must agree with it.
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
    // Rows are stored bottom up, so image row r lies at height - 1 - r. At height 480 the middle
    // row 240 is buffer row 239.
    uint8_t* middleRow = bgr + static_cast<size_t>(height - 1 - height / 2) * stride;
    for (int x = 0; x < width; ++x) PutPixel(middleRow + 3 * x);
    for (int y = 0; y < height; ++y) PutPixel(bgr + y * stride + 3 * (width / 2));
    return 0;
}

int PaintFrame(int handle, const uint8_t* bgr, const FrameHead* head) {
    SimCamera* camera = LockCamera(handle);
    if (camera == nullptr) return SIMCAM_STATUS_INVALID_HANDLE;
    HWND window = camera->displayWindow;
    const int areaWidth = camera->displayWidth, areaHeight = camera->displayHeight;
    UnlockCamera(camera);
    if (!ReasonableSize(head)) return SIMCAM_STATUS_INVALID_ARGUMENT;
    if (window == nullptr || !IsWindow(window)) return SIMCAM_STATUS_FAILED;
    // Nothing to paint counts as success, and returning here keeps zero out of the divisions by
    // the target size.
    if (areaWidth == 0 || areaHeight == 0) return 0;

    const int width = head->width, height = head->height;
    const Placement place = FitInto(width, height, areaWidth, areaHeight);
    const int targetWidth = place.width, targetHeight = place.height;
    const size_t packed = static_cast<size_t>(width) * 3;
    // GDI expects each row of a bitmap to fill a multiple of 4 bytes. A width of 5 has 15 bytes of
    // pixels and is padded to 16.
    const size_t padded = (packed + 3) & ~static_cast<size_t>(3);
    // The paint memory lives as long as the process; the lock keeps two
    // painting threads from sharing it.
    AcquireSRWLockExclusive(&camera->paintLock);
    const uint8_t* bits = bgr;
    int result = 0;
    int paintWidth = width, paintHeight = height;
    const size_t shrunkStride = (static_cast<size_t>(targetWidth) * 3 + 3) & ~static_cast<size_t>(3);
    // Shrinking here needs both sides to be no larger than the frame, one of them smaller, and
    // enough paint memory. Otherwise StretchDIBits does the scaling, from the caller's buffer if
    // its rows are already aligned or from a padded copy if not.
    if (targetWidth <= width && targetHeight <= height && (targetWidth < width || targetHeight < height) &&
        camera->paintMemory != nullptr && shrunkStride * targetHeight <= camera->paintBytes) {
        ShrinkToDisplay(bgr, width, height, camera->paintMemory, targetWidth, targetHeight, shrunkStride);
        bits = camera->paintMemory;
        paintWidth = targetWidth, paintHeight = targetHeight;
    } else if (padded != packed) {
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
        info.bmiHeader.biWidth = paintWidth;
        info.bmiHeader.biHeight = paintHeight;  // bottom row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        HDC dc = GetDC(window);
        if (dc == nullptr) {
            result = SIMCAM_STATUS_FAILED;
        } else {
            // Surplus rows and columns are dropped instead of being combined. After
            // ShrinkToDisplay the source already has the target size and no scaling is left to do.
            SetStretchBltMode(dc, COLORONCOLOR);
            PaintBars(dc, place, areaWidth, areaHeight);
            if (StretchDIBits(dc, place.x, place.y, targetWidth, targetHeight, 0, 0, paintWidth, paintHeight, bits,
                              &info, DIB_RGB_COLORS, SRCCOPY) == 0)
                result = SIMCAM_STATUS_FAILED;
            ReleaseDC(window, dc);
        }
    }
    ReleaseSRWLockExclusive(&camera->paintLock);
    return result;
}
