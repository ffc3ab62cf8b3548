// How many images the application asks for in one enabling.
#pragma once

#include "capability_store.h"

// The current CAP_XFERCOUNT: -1 (as many as the source has) or 1 to 25.
TW_INT16 CurrentTransferCount(CapabilityStore& store);
