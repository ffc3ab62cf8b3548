// DG_CONTROL / DAT_PENDINGXFERS. One image per capture, or without the user
// interface the series CAP_XFERCOUNT asked for: each new image of a series
// is a new frame of the camera, the source staying ready until the last.
#include "handlers.h"
#include "preview/preview_access.h"

namespace {

// What MSG_GET reports while a transfer is pending: the images of a series
// still to come, and 0 for a single image as always.
TW_UINT16 PendingCount(const SourceContext& context) {
    return context.seriesLength > 1 ? static_cast<TW_UINT16>(context.imagesLeft) : 0;
}

}  // namespace

TW_UINT16 HandlePendingXfers(SourceContext& context, const Triplet& triplet) {
    auto* pending = static_cast<TW_PENDINGXFERS*>(triplet.pData);
    switch (triplet.MSG) {
        case MSG_GET:
            if (context.state < kStateOpen || context.state > kStateTransferring) return Fail(context, TWCC_SEQERROR);
            pending->Count = context.state >= kStateXferReady ? PendingCount(context) : 0;
            return TWRC_SUCCESS;
        case MSG_ENDXFER:
            if (context.state != kStateTransferring) {
                // Written before the state test: applications read it whatever the answer.
                pending->Count = 0;
                return Fail(context, TWCC_SEQERROR);
            }
            if (context.imagesLeft > 1) {
                --context.imagesLeft;
                pending->Count = static_cast<TW_UINT16>(context.imagesLeft);
                if (context.previewWin != nullptr) context.previewWin->RequireNewFrame();
                ChangeState(context, kStateXferReady);
                return TWRC_SUCCESS;
            }
            context.imagesLeft = 0;
            pending->Count = 0;
            ChangeState(context, kStateEnabled);
            return TWRC_SUCCESS;
        case MSG_RESET:
            if (context.state != kStateXferReady && context.state != kStateTransferring)
                return Fail(context, TWCC_SEQERROR);
            context.imagesLeft = 0;
            ChangeState(context, kStateEnabled);
            pending->Count = 0;
            return TWRC_SUCCESS;
        default: return Fail(context, TWCC_BADPROTOCOL);
    }
}
