// A Data Source Manager stand-in for the native build: the Win32 stand-in hands
// out its DSM_Entry for "twain_32.dll", which records every call.
#pragma once

#include <vector>

#include "twain/source_context.h"

struct ManagerCall {
    TW_IDENTITY* origin;
    TW_IDENTITY* destination;
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
    TW_MEMREF data;
    TW_UINT32 stateDuringCall;
    size_t previewEventsBeforeCall;  // what the fake preview window had done by then
};

// Installs the recorder as the manager (resident: already in the process, as
// when the manager loaded the source) and clears its calls.
void InstallRecordingManager(bool resident = true);
const std::vector<ManagerCall>& ManagerCalls();
