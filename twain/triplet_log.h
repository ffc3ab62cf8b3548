// Lines of the diagnostic log about the manager's calls and the source's
// notifications, with the protocol's names where the source knows them.
#pragma once

#include "triplet.h"

// One call and what it answered.
void LogTriplet(const Triplet& triplet, TW_UINT16 returnCode, TW_UINT16 conditionCode);
// A notification sent to the manager, and how it was sent.
void LogNotification(TW_UINT16 message, const char* route, int result);
