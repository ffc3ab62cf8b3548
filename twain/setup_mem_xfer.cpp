// DG_CONTROL / DAT_SETUPMEMXFER: the memory transfer delivers the whole image
// in one block, so minimum, maximum and preferred size are all the image.
#include "camera/camera_ops.h"
#include "handlers.h"
#include "preview/preview_access.h"

TW_UINT16 HandleSetupMemXfer(SourceContext& context, const Triplet& triplet) {
    if (context.state < kStateOpen || context.state > kStateXferReady) return Fail(context, TWCC_SEQERROR);
    if (triplet.MSG != MSG_GET) return Fail(context, TWCC_BADPROTOCOL);
    if (context.previewWin == nullptr) return TWRC_SUCCESS;
    ImageResolution resolution = {};
    if (CameraGetImageResolution(PreviewCameraHandle(*context.previewWin), &resolution) != 0) return TWRC_CANCEL;
    const TW_UINT32 size = 3u * static_cast<TW_UINT32>(resolution.pairs[0].width) *
                           static_cast<TW_UINT32>(resolution.pairs[0].height);
    auto* setup = static_cast<TW_SETUPMEMXFER*>(triplet.pData);
    if (size != 0) {
        setup->MinBufSize = setup->MaxBufSize = setup->Preferred = size;
    } else {
        setup->MinBufSize = 0x4000;
        setup->MaxBufSize = setup->Preferred = 0xFFFF;
    }
    return TWRC_SUCCESS;
}
