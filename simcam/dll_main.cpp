#include <windows.h>

#include "library_state.h"

// What the start files' registration of unwinding tables calls in the
// 32-bit module (see vx_without_frame_tables): nothing here unwinds.
extern "C" void VxNoFrameTables() {}

// Only remembers where the module is: the configuration beside it is read at
// the first call, outside the loader lock.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        SetLibraryModule(instance);
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
