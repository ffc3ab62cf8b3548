// DG_CONTROL / DAT_SETUPMEMXFER: the memory transfer delivers the whole image
// in one block, so minimum, maximum and preferred size are all the image.
#include "handlers.h"
#include "image_request.h"

TW_UINT16 HandleSetupMemXfer(SourceContext& context, const Triplet& triplet) {
    if (context.state < kStateOpen || context.state > kStateXferReady) return Fail(context, TWCC_SEQERROR);
    if (triplet.MSG != MSG_GET) return Fail(context, TWCC_BADPROTOCOL);
    if (context.previewWin == nullptr) return TWRC_SUCCESS;
    PreviewPort* window = nullptr;
    int width = 0;
    int height = 0;
    // The size the transfer delivers: that of DAT_IMAGEINFO, binned or cropped.
    if (OpenCameraForImage(context, TWCC_OPERATIONERROR, &window, &width, &height) != TWCC_SUCCESS) return TWRC_CANCEL;
    TW_UINT32 size = 0;
    // Announcing a wrapped size would have the application allocate a buffer
    // far too small for the image.
    if (!PackedRgbBytes(width, height, &size)) return Fail(context, TWCC_OPERATIONERROR);
    auto* setup = static_cast<TW_SETUPMEMXFER*>(triplet.pData);
    if (size != 0) {
        setup->MinBufSize = setup->MaxBufSize = setup->Preferred = size;
    } else {
        setup->MinBufSize = 0x4000;
        setup->MaxBufSize = setup->Preferred = 0xFFFF;
    }
    return TWRC_SUCCESS;
}
