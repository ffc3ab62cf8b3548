// Keeps the module mapped while something of it outlives the call that made
// it: a window with a thread of its own. Unloading the module under such a
// window would leave both running code that is gone, and closing them during
// the unload would wait for other threads while the system's loader is locked
// (they need that lock to end), which hangs the host. While a hold exists, a
// FreeLibrary by the host therefore leaves the module loaded.
//
// Every HoldModule needs one ReleaseModuleHold, made during a call from the
// host, which holds its own reference on the module meanwhile; where the
// host may have let go of the module during that very call (it closed the
// source from inside it), the release waits for the host's next call.
#pragma once

#include <windows.h>

void HoldModule();
void ReleaseModuleHold();
// The release of one hold, made at the next ReleaseDeferredModuleHolds.
void ReleaseModuleHoldLater();
// Releases the holds whose release was put off; at the start of a call from
// the host, whose own reference keeps the module for the call.
void ReleaseDeferredModuleHolds();

// A hold on the library whose code is at `address`, for a thread of its own
// that ends with FreeLibraryAndExitThread, so that the library cannot go
// while the thread runs its code; null where that code is a program's, which
// stays until its end.
#if defined(_WIN32)
HMODULE HoldLibraryContaining(const void* address);
#endif
