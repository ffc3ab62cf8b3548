// Notifications from the source to the application, through the manager.
#pragma once

#include "twain_types.h"

// Sends DG_CONTROL / DAT_NULL with MSG_XFERREADY (which also sets state 6)
// or MSG_CLOSEDSREQ. 0 when the manager was called, 1 when it was not reachable.
int NotifyDSM(TW_UINT16 message);
