// DG_CONTROL / DAT_STATUS: the condition code of the triplet before, once.
#include "handlers.h"

TW_UINT16 HandleStatus(SourceContext& context, const Triplet& triplet) {
    if (triplet.MSG != MSG_GET) return Fail(context, TWCC_BADPROTOCOL);
    *static_cast<TW_STATUS*>(triplet.pData) = context.status;
    context.status.ConditionCode = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}
