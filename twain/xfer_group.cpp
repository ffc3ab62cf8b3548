// DG_CONTROL / DAT_XFERGROUP: images are the only thing this source transfers.
#include "handlers.h"

// Every get message and the reset write the same constant through pData; a state outside
// kStateOpen to kStateTransferring fails first, leaving pData untouched.
TW_UINT16 HandleXferGroup(SourceContext& context, const Triplet& triplet) {
    if (context.state < kStateOpen || context.state > kStateTransferring) return Fail(context, TWCC_SEQERROR);
    switch (triplet.MSG) {
        case MSG_GET:
        case MSG_GETCURRENT:
        case MSG_GETDEFAULT:
        case MSG_GETFIRST:
        case MSG_GETNEXT:
        // No selection is stored here, so a reset only reports the group.
        case MSG_RESET:
            *static_cast<TW_UINT32*>(triplet.pData) = DG_IMAGE;
            return TWRC_SUCCESS;
        case MSG_SET: return TWRC_SUCCESS;
        default: return Fail(context, TWCC_BADPROTOCOL);
    }
}
