// A camera library that exports only the operations without which the source
// refuses a library, and two names of the rest, so that missing names and the
// calls the module makes at start can be seen.
#include <windows.h>

#include <cstring>

#include "camera/camera_records.h"

namespace {

LONG g_sdkInitCalls = 0;
LONG g_lastSdkLanguage = -1;

}  // namespace

extern "C" {

int __stdcall CameraSdkInit(int language) {
    InterlockedIncrement(&g_sdkInitCalls);
    InterlockedExchange(&g_lastSdkLanguage, language);
    return 0;
}

// One camera is connected.
int __stdcall CameraEnumerateDevice(CameraDevInfo* list, int* count) {
    if (list == nullptr || count == nullptr || *count < 1) return -1;
    memset(list, 0, sizeof *list);
    strcpy(list->productName, "PC-1");
    strcpy(list->friendlyName, "Partial Camera");
    *count = 1;
    return 0;
}

// No camera opens: the source only needs to find the name.
int __stdcall CameraInit(CameraDevInfo*, int, int, int* handle) {
    if (handle != nullptr) *handle = 0;
    return -1;
}

// Never called: the camera does not open.
int __stdcall CameraUnInit(int) { return -1; }
int __stdcall CameraGetCapability(int, CameraCapability*) { return -1; }
int __stdcall CameraGetImageResolution(int, ImageResolution*) { return -1; }
int __stdcall CameraPlay(int) { return -1; }
int __stdcall CameraGetImageBuffer(int, FrameHead*, uint8_t**, uint32_t) { return -1; }
int __stdcall CameraImageProcess(int, uint8_t*, uint8_t*, FrameHead*) { return -1; }
int __stdcall CameraReleaseImageBuffer(int, uint8_t*) { return -1; }

int __stdcall BayerDecAlgorithm(int, int, int) { return 0; }

int __stdcall CameraZoomTool_Draw(void*, void*) { return 0; }

// What the tests ask the library about its use.
int __stdcall PartialLibrarySdkInitCalls() { return static_cast<int>(g_sdkInitCalls); }
int __stdcall PartialLibraryLastSdkLanguage() { return static_cast<int>(g_lastSdkLanguage); }

}  // extern "C"
