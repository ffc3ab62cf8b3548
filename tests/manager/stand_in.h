// The stand-in camera library as the source loaded it into this process,
// reached through its test entry points.
#pragma once

#include "simcam/simcam_test_api.h"

// False while the source has not loaded the library yet.
bool LoadedStandIn(SimCamTestApi& api);
// Calls of a camera library entry point so far; -1 without the library.
int StandInCalls(const char* name);
