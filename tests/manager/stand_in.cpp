/*
 * Queries the camera library through its existing module handle; GetModuleHandleA itself never
 * loads it.
 */
#include "stand_in.h"

bool LoadedStandIn(SimCamTestApi& api) {
    HMODULE library = GetModuleHandleA("VXCAMSDK.dll");
    return library != nullptr && api.Load(library);
}

int StandInCalls(const char* name) {
    SimCamTestApi api;
    return LoadedStandIn(api) ? api.callCount(name) : -1;
}
