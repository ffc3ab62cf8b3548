// Notifications from the source to the application, through the manager.
#pragma once

#include "records/twain_types.h"

// Sends DG_CONTROL / DAT_NULL with MSG_XFERREADY (which also sets state 6),
// MSG_CLOSEDSREQ or MSG_CLOSEDSOK: through the DSM_Entry that DAT_ENTRYPOINT
// stored, otherwise through twain_32.dll's. MSG_CLOSEDSREQ is left out while
// the application closes the window itself (applicationClosing), and
// MSG_XFERREADY out of state 5. 0 when the manager was called or nothing was
// due, 1 when it was not reachable.
int NotifyDSM(TW_UINT16 message);
