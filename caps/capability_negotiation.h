// The operations of DG_CONTROL / DAT_CAPABILITY on one capability record.
#pragma once

#include "capability_store.h"

// MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET, MSG_RESET or
// MSG_QUERYSUPPORT on the record of `capability.Cap`. Leaves a condition code
// in `conditionCode` whatever the answer: TWCC_CAPUNSUPPORTED for an unknown
// capability or message, TWCC_CAPBADOPERATION for one the record refuses.
TW_UINT16 NegotiateCapability(CapabilityStore& store, TW_UINT16 msg, TW_CAPABILITY& capability,
                              TW_UINT16* conditionCode);

// The record that answers for the capability `cap` (ICAP_BITDEPTH has one of
// its own id), or null when the source does not support it.
CapabilityRecord* RecordOfCapability(CapabilityStore& store, TW_UINT16 cap);

// The first record answering to `capId`, or null. Unused records answer to none.
CapabilityRecord* FindCapabilityRecord(CapabilityStore& store, TW_UINT16 capId);

// Replies in a new container handed to the application; each gives
// TWCC_SUCCESS or TWCC_LOWMEMORY.
TW_UINT16 ReplyGet(const CapabilityRecord& record, TW_CAPABILITY& capability);
TW_UINT16 ReplyGetCurrent(const CapabilityRecord& record, TW_CAPABILITY& capability);
TW_UINT16 ReplyGetDefault(const CapabilityRecord& record, TW_CAPABILITY& capability);

// Makes the one-value item of the application's container the current value,
// exactly as sent, when it is one of the allowed values (for a range: any
// value from its minimum to its maximum).
// Leaves TWCC_SUCCESS or TWCC_BADVALUE in `conditionCode`; the application's
// block is only read.
TW_UINT16 SetCurrentValue(CapabilityRecord& record, const TW_CAPABILITY& capability, TW_UINT16& conditionCode);
