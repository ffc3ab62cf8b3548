// DG_CONTROL / DAT_CAPABILITY.
#include "caps/capability_negotiation.h"
#include "handlers.h"

// No state test: MSG_SET and MSG_RESET work in states 5 to 7 too, which
// applications of this source rely on while the preview runs.
TW_UINT16 HandleCapability(SourceContext& context, const Triplet& triplet) {
    TW_UINT16& conditionCode = context.status.ConditionCode;
    auto& capability = *static_cast<TW_CAPABILITY*>(triplet.pData);
    // An unsupported capability is TWCC_CAPUNSUPPORTED for every protocol.
    if (RecordOfCapability(*context.capabilityStore, capability.Cap) == nullptr) return Fail(context, TWCC_CAPUNSUPPORTED);
    const TW_UINT16 result = NegotiateCapability(*context.capabilityStore, triplet.MSG, capability, &conditionCode);
    if (KnowsOnlyEarlyConditionCodes(context.appIdentity) && conditionCode > TWCC_BADDEST)
        conditionCode = TWCC_BADCAP;
    return result;
}
