#pragma once

#include "source_context.h"
#include "triplet.h"

// Routes a triplet to its handler and returns the handler's code unchanged.
TW_UINT16 DispatchTriplet(SourceContext& context, const Triplet& triplet);

// True when the handler of this triplet reads or writes `pData`.
bool TripletNeedsData(const Triplet& triplet);
