// The part of the module's start that may not run while the module loads:
// the diagnostic log, the module's activation context, the camera library's
// binding and its initialisation. It runs once, at the first triplet that
// needs a camera, on the application's thread.
#pragma once

// True once the camera library is bound and started. When it cannot be, the
// log says why, and a user is told once per process in a message box, but
// only from a thread that shows a window: an application without one (a
// console tool, a service listing sources unattended) is never stopped by a
// box nobody may be there to close.
bool StartCameraLibrary();
