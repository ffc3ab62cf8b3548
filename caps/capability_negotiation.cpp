// DG_CONTROL / DAT_CAPABILITY.
#include "capability_negotiation.h"

#include <cstring>

#include "capability_constants.h"
#include "containers.h"
#include "twain/handlers.h"

namespace {

// Applications written for protocol 1.5 and older know no condition code
// above TWCC_BADDEST.
bool KnowsOnlyEarlyConditionCodes(const TW_IDENTITY& application) {
    // Both halves must hold: 1.5 and 1.4 count as early, while 1.9 does not because of its minor
    // number, nor 2.0 because of its major.
    return application.ProtocolMajor <= 1 && application.ProtocolMinor <= 5;
}

TW_UINT16 Answer(TW_UINT16& conditionCode, TW_UINT16 builtCode) {
    conditionCode = builtCode;
    return builtCode == TWCC_SUCCESS ? TWRC_SUCCESS : TWRC_FAILURE;
}

bool Accepts(const CapabilityRecord& record, TW_UINT32 operationBit) {
    return (record.supportMask & operationBit) != 0;
}

TW_UINT16 Reset(CapabilityRecord& record, TW_CAPABILITY& capability, TW_UINT16& conditionCode) {
    // A record whose default and current share one place, such as the list of supported
    // capabilities, has nothing to restore, and memcpy must not be given overlapping blocks.
    if (record.currentValues != record.defaultValues)
        memcpy(record.currentValues, record.defaultValues, record.currentCount * ItemSize(record.itemType));
    return Answer(conditionCode, ReplyGetDefault(record, capability));
}

// The reply is the mask itself as one 32-bit value: 13 for a read-only record (get 1, default 4,
// current 8), 31 for a settable one.
TW_UINT16 QuerySupport(const CapabilityRecord& record, TW_CAPABILITY& capability, TW_UINT16& conditionCode) {
    capability.ConType = TWON_ONEVALUE;
    return Answer(conditionCode, BuildOneValue(&record.supportMask, TWTY_UINT32, capability));
}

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
    // Answered ahead of the mask check, as it has no bit of its own in OperationBit and every
    // record must be able to tell what it accepts.
    if (msg == MSG_QUERYSUPPORT) return QuerySupport(record, capability, conditionCode);
    const TW_UINT32 bit = OperationBit(msg);
    // Any other message is refused with the TWCC_CAPUNSUPPORTED already set.
    if (bit == 0) return TWRC_FAILURE;
    if (!Accepts(record, bit)) {
        conditionCode = TWCC_CAPBADOPERATION;
        return TWRC_FAILURE;
    }
    switch (msg) {
        case MSG_GET: return Answer(conditionCode, ReplyGet(record, capability));
        case MSG_GETCURRENT: return Answer(conditionCode, ReplyGetCurrent(record, capability));
        case MSG_GETDEFAULT: return Answer(conditionCode, ReplyGetDefault(record, capability));
        case MSG_SET: return SetCurrentValue(record, capability, conditionCode);
        // Only MSG_RESET arrives here, since OperationBit has already turned away every message it
        // doesn't list.
        default: return Reset(record, capability, conditionCode);
    }
}

}  // namespace

CapabilityRecord* FindCapabilityRecord(CapabilityStore& store, TW_UINT16 capId) {
    // Unused and cleared records carry id 0, so a request for 0 would otherwise match one whose
    // value pointers are null.
    if (capId == 0) return nullptr;
    for (CapabilityRecord& record : store.records)
        if (record.capId == capId) return &record;
    return nullptr;
}

TW_UINT16 HandleCapability(SourceContext& context, const Triplet& triplet) {
    TW_UINT16& conditionCode = context.status.ConditionCode;
    // Set before any lookup, so that the early returns for a missing store, an unknown capability
    // or an unknown message already carry the right code.
    conditionCode = TWCC_CAPUNSUPPORTED;
    auto& capability = *static_cast<TW_CAPABILITY*>(triplet.pData);
    const TW_UINT16 capId = capability.Cap == ICAP_BITDEPTH ? kBitDepthRecordId : capability.Cap;
    CapabilityRecord* record =
        context.capabilityStore == nullptr ? nullptr : FindCapabilityRecord(*context.capabilityStore, capId);
    if (record == nullptr) return TWRC_FAILURE;
    const TW_UINT16 result = Operate(*record, triplet.MSG, capability, conditionCode);
    // Runs after Operate so that it sees the final code: TWCC_CAPBADOPERATION (14) lies above
    // TWCC_BADDEST (12) and becomes TWCC_BADCAP, while TWCC_BADVALUE (10) passes unchanged. The
    // return code stays as it was.
    if (KnowsOnlyEarlyConditionCodes(context.appIdentity) && conditionCode > TWCC_BADDEST)
        conditionCode = TWCC_BADCAP;
    return result;
}
