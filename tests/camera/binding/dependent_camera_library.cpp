// A camera library that needs a helper library of its own, as makers' SDKs
// do: it loads only where the loader finds "vxcamhelper.dll".
#include <windows.h>

extern "C" __declspec(dllimport) int __stdcall HelperVersion();

extern "C" __declspec(dllexport) int __stdcall CameraSdkInit(int) { return HelperVersion() == 1 ? 0 : -1; }

// The two operations without which the source refuses a library.
extern "C" __declspec(dllexport) int __stdcall CameraEnumerateDevice(void*, int* count) {
    if (count != nullptr) *count = 0;
    return 0;
}
extern "C" __declspec(dllexport) int __stdcall CameraInit(void*, int, int, int*) { return -1; }
