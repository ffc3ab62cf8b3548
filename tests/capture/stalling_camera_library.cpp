// A camera library with one camera whose frame wait outlasts the preview
// window's close: a fetch blocks for kStallMs, whatever the stop request, so
// that the window gives up waiting for its capture thread.
#include <windows.h>

#include <cstring>

#include "camera/camera_records.h"

namespace {

constexpr DWORD kStallMs = 6000;
volatile LONG g_fetchesEntered = 0;
volatile LONG g_fetchesReturned = 0;
volatile LONG g_lastReturnTick = 0;
volatile LONG g_unInitTick = 0;

}  // namespace

extern "C" {

int __stdcall CameraSdkInit(int) { return 0; }

int __stdcall CameraEnumerateDevice(CameraDevInfo* list, int* count) {
    if (list == nullptr || count == nullptr || *count < 1) return -1;
    memset(list, 0, sizeof *list);
    strcpy(list->productName, "ST-1");
    strcpy(list->friendlyName, "Stalling Camera");
    *count = 1;
    return 0;
}

int __stdcall CameraInit(CameraDevInfo*, int, int, int* handle) {
    *handle = 1;
    return 0;
}

int __stdcall CameraUnInit(int) {
    InterlockedExchange(&g_unInitTick, static_cast<LONG>(GetTickCount()));
    return 0;
}

int __stdcall CameraGetCapability(int, CameraCapability* capability) {
    memset(capability, 0, sizeof *capability);
    capability->largestFrameWidth = 320;
    capability->largestFrameHeight = 240;
    return 0;
}

int __stdcall CameraGetImageBuffer(int, FrameHead*, uint8_t**, uint32_t) {
    InterlockedIncrement(&g_fetchesEntered);
    Sleep(kStallMs);
    InterlockedExchange(&g_lastReturnTick, static_cast<LONG>(GetTickCount()));
    InterlockedIncrement(&g_fetchesReturned);
    return CAMERA_STATUS_TIMEOUT;
}

// The rest of what the source needs of every library; never reached, as no frame comes.
int __stdcall CameraGetImageResolution(int, ImageResolution* resolution) {
    memset(resolution, 0, sizeof *resolution);
    resolution->pairs[0] = ResolutionPair{320, 240};
    return 0;
}
int __stdcall CameraPlay(int) { return 0; }
int __stdcall CameraImageProcess(int, uint8_t*, uint8_t*, FrameHead*) { return -1; }
int __stdcall CameraReleaseImageBuffer(int, uint8_t*) { return -1; }

// What the test asks the library.
int __stdcall StallingFetchesEntered() { return static_cast<int>(g_fetchesEntered); }
int __stdcall StallingFetchesReturned() { return static_cast<int>(g_fetchesReturned); }
DWORD __stdcall StallingLastReturnTick() { return static_cast<DWORD>(g_lastReturnTick); }
DWORD __stdcall StallingUnInitTick() { return static_cast<DWORD>(g_unInitTick); }

}  // extern "C"
