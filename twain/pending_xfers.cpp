// DG_CONTROL / DAT_PENDINGXFERS. One image per capture: nothing is ever pending.
#include "handlers.h"

TW_UINT16 HandlePendingXfers(SourceContext& context, const Triplet& triplet) {
    auto* pending = static_cast<TW_PENDINGXFERS*>(triplet.pData);
    switch (triplet.MSG) {
        case MSG_GET:
            if (context.state < kStateOpen || context.state > kStateTransferring) return Fail(context, TWCC_SEQERROR);
            pending->Count = 0;
            return TWRC_SUCCESS;
        case MSG_ENDXFER:
            // Written before the state test: applications read it whatever the answer.
            pending->Count = 0;
            if (context.state != kStateTransferring) return Fail(context, TWCC_SEQERROR);
            ChangeState(context, kStateEnabled);
            return TWRC_SUCCESS;
        case MSG_RESET:
            if (context.state != kStateXferReady && context.state != kStateTransferring)
                return Fail(context, TWCC_SEQERROR);
            ChangeState(context, kStateEnabled);
            pending->Count = 0;
            return TWRC_SUCCESS;
        default: return Fail(context, TWCC_BADPROTOCOL);
    }
}
