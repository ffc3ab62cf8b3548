/*
 * Copies the current image count out of the capability store's record.
 */
#include "transfer_count.h"

#include <cstring>

#include "capability_negotiation.h"

TW_INT16 CurrentTransferCount(CapabilityStore& store) {
    const CapabilityRecord* record = FindCapabilityRecord(store, CAP_XFERCOUNT);
    // Stays -1, no limit, without a record or values.
    TW_INT16 count = -1;
    if (record != nullptr && record->currentValues != nullptr) memcpy(&count, record->currentValues, sizeof count);
    return count;
}
