// One capability operation on the store, whoever asks for it.
#include "capability_negotiation.h"

#include <cstring>

#include "capability_constants.h"
#include "containers.h"

namespace {

// Passes a builder's code on as the condition code and reduces it to the return code: anything but
// TWCC_SUCCESS, such as TWCC_LOWMEMORY, becomes TWRC_FAILURE.
TW_UINT16 Answer(TW_UINT16& conditionCode, TW_UINT16 builtCode) {
    conditionCode = builtCode;
    return builtCode == TWCC_SUCCESS ? TWRC_SUCCESS : TWRC_FAILURE;
}

bool Accepts(const CapabilityRecord& record, TW_UINT32 operationBit) {
    return (record.supportMask & operationBit) != 0;
}

// The value is restored before the reply is built, so a reply that fails for lack of memory still
// leaves the record reset.
TW_UINT16 Reset(CapabilityRecord& record, TW_CAPABILITY& capability, TW_UINT16& conditionCode) {
    // Both pointers may name the same bytes of the value area; memcpy must not be given
    // overlapping blocks, and there is nothing to restore then.
    if (record.currentValues != record.defaultValues)
        memcpy(record.currentValues, record.defaultValues, record.currentCount * ItemSize(record.itemType));
    return Answer(conditionCode, ReplyGetDefault(record, capability));
}

TW_UINT16 QuerySupport(const CapabilityRecord& record, TW_CAPABILITY& capability, TW_UINT16& conditionCode) {
    capability.ConType = TWON_ONEVALUE;
    return Answer(conditionCode, BuildOneValue(&record.supportMask, TWTY_UINT32, capability));
}

// Zero marks a message that is no operation on a value; MSG_QUERYSUPPORT never gets here, as
// Operate answers it first.
TW_UINT32 OperationBit(TW_UINT16 msg) {
    switch (msg) {
        case MSG_GET: return TWQC_GET;
        case MSG_GETCURRENT: return TWQC_GETCURRENT;
        case MSG_GETDEFAULT: return TWQC_GETDEFAULT;
        case MSG_SET: return TWQC_SET;
        case MSG_RESET: return TWQC_RESET;
        default: return 0;
    }
}

TW_UINT16 Operate(CapabilityRecord& record, TW_UINT16 msg, TW_CAPABILITY& capability, TW_UINT16& conditionCode) {
    // Answered ahead of the mask test, so a record reports its mask even when that mask accepts
    // nothing.
    if (msg == MSG_QUERYSUPPORT) return QuerySupport(record, capability, conditionCode);
    const TW_UINT32 bit = OperationBit(msg);
    // Any other message is refused with the TWCC_CAPUNSUPPORTED already set.
    if (bit == 0) return TWRC_FAILURE;
    if (!Accepts(record, bit)) {
        // Replaces the preset TWCC_CAPUNSUPPORTED: the capability exists, but not for this
        // message.
        conditionCode = TWCC_CAPBADOPERATION;
        return TWRC_FAILURE;
    }
    switch (msg) {
        case MSG_GET: return Answer(conditionCode, ReplyGet(record, capability));
        case MSG_GETCURRENT: return Answer(conditionCode, ReplyGetCurrent(record, capability));
        case MSG_GETDEFAULT: return Answer(conditionCode, ReplyGetDefault(record, capability));
        case MSG_SET: return SetCurrentValue(record, capability, conditionCode);
        // Only MSG_RESET is left, since OperationBit gave 0 for the rest.
        default: return Reset(record, capability, conditionCode);
    }
}

}  // namespace

CapabilityRecord* FindCapabilityRecord(CapabilityStore& store, TW_UINT16 capId) {
    // Unused records carry capId 0, so a search for 0 would return one of them.
    if (capId == 0) return nullptr;
    for (CapabilityRecord& record : store.records)
        if (record.capId == capId) return &record;
    return nullptr;
}

// ICAP_BITDEPTH is filed under kBitDepthRecordId, so a lookup by the application's identifier must
// go through here.
CapabilityRecord* RecordOfCapability(CapabilityStore& store, TW_UINT16 cap) {
    return FindCapabilityRecord(store, cap == ICAP_BITDEPTH ? kBitDepthRecordId : cap);
}

TW_UINT16 NegotiateCapability(CapabilityStore& store, TW_UINT16 msg, TW_CAPABILITY& capability,
                              TW_UINT16* conditionCode) {
    *conditionCode = TWCC_CAPUNSUPPORTED;
    CapabilityRecord* record = RecordOfCapability(store, capability.Cap);
    if (record == nullptr) return TWRC_FAILURE;
    return Operate(*record, msg, capability, *conditionCode);
}
