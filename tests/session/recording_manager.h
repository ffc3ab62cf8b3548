// A Data Source Manager stand-in for tests under wine: loaded by its full
// path as "twain_32.dll" before the source, it is the manager the source
// finds in the process, and it records every notification it receives.
#pragma once

#include "records/twain_types.h"

struct ManagerNotification {
    TW_UINT32 originId;
    TW_UINT32 destinationId;
    char originProduct[34];
    char destinationProduct[34];
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
    bool dataIsNull;
};

// Exports of the stand-in.
using PfnRecordedNotifications = int(__stdcall*)(ManagerNotification* calls, int capacity);
using PfnClearNotifications = void(__stdcall*)();
