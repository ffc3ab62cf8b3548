// What the reliability tests under wine ask of the loaded source and the
// camera library stand-in: the TWAIN state read through harmless triplets,
// whether a camera is open anywhere, the message boxes that came up, and one
// whole acquisition.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "dialog_watchers.h"
#include "source_session.h"
#include "twain/source_context.h"  // the state numbers

// The state 3 to 7, found with triplets that change nothing.
TW_UINT32 ProbeState(SourceSession& session);

// Whether the camera with this serial number is open in any process: the
// stand-in keeps a named object for each open camera.
bool CameraOpenAnywhere(const char* serial);

// Faults of the stand-in back to none, for the camera at place 0 and the library.
void ClearFaults(SourceSession& session);

// A native transfer: its result, and when it delivered, a bitmap of
// `width` x `height` that is freed here.
TW_UINT16 NativeTransfer(SourceSession& session, int width, int height);
// A memory transfer into a block of the announced size, freed here.
TW_UINT16 MemoryTransfer(SourceSession& session);

// Enabling without interface, the announcement, one native transfer, its
// end, disabling: whether all of it succeeded; `why` says what did not.
bool AcquireOnce(SourceSession& session, int width, int height, std::string* why);
