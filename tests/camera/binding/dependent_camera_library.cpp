// A camera library that needs a helper library of its own, as makers' SDKs
// do: it loads only where the loader finds "vxcamhelper.dll".
#include <windows.h>

extern "C" __declspec(dllimport) int __stdcall HelperVersion();

extern "C" __declspec(dllexport) int __stdcall CameraSdkInit(int) { return HelperVersion() == 1 ? 0 : -1; }

// The operations without which the source refuses a library; no camera is connected.
#define VX_REQUIRED_OPERATION(name, ...) \
    extern "C" __declspec(dllexport) int __stdcall name(__VA_ARGS__) { return -1; }
VX_REQUIRED_OPERATION(CameraInit, void*, int, int, int*)
VX_REQUIRED_OPERATION(CameraUnInit, int)
VX_REQUIRED_OPERATION(CameraGetCapability, int, void*)
VX_REQUIRED_OPERATION(CameraGetImageResolution, int, void*)
VX_REQUIRED_OPERATION(CameraPlay, int)
VX_REQUIRED_OPERATION(CameraGetImageBuffer, int, void*, void*, unsigned)
VX_REQUIRED_OPERATION(CameraImageProcess, int, void*, void*, void*)
VX_REQUIRED_OPERATION(CameraReleaseImageBuffer, int, void*)
#undef VX_REQUIRED_OPERATION

extern "C" __declspec(dllexport) int __stdcall CameraEnumerateDevice(void*, int* count) {
    if (count != nullptr) *count = 0;
    return 0;
}
