/* The library's module and its one camera. Everything starts initialised,
 * so DllMain only records the module, as the loader lock allows. */
#include "sample_camera.h"

/* Zero-initialised, as a static object is: SRWLOCK_INIT and
 * CONDITION_VARIABLE_INIT are all zeros too. */
SampleCamera g_sampleCamera;
/* For a library that reads files beside itself (GetModuleFileName). */
HMODULE g_sampleModule = NULL;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) g_sampleModule = instance;
    return TRUE;
}

int SampleIsOpen(int handle) {
    return handle > 0 && handle == g_sampleCamera.handle;
}

int SampleCheckHandle(int handle) {
    int open;
    AcquireSRWLockShared(&g_sampleCamera.lock);
    open = SampleIsOpen(handle);
    ReleaseSRWLockShared(&g_sampleCamera.lock);
    return open ? CAMERA_STATUS_SUCCESS : SAMPLE_STATUS_INVALID_HANDLE;
}
