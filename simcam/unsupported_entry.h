// The answer of every entry point the library does not simulate.
//
// Their real arguments are unknown, so they take none: a __stdcall function
// without arguments removes nothing from the stack, exactly like a __cdecl
// one, and any caller that removes its own arguments (a __cdecl declaration
// of any signature) can call them safely. A caller that declares arguments
// with __stdcall would expect them removed and must not call them; the data
// source calls none of them. The one name that carries its argument size,
// _CameraSetBayerDecAlgorithm@12, takes its three arguments as it says.
#pragma once

#include "entry_index.h"

// Records the call and answers CAMERA_STATUS_NOT_SUPPORTED.
int AnswerUnsupported(SimEntryIndex entry);
