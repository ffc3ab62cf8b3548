// DG_IMAGE / DAT_PALETTE8: images are 24-bit colour and carry no palette.
#include "handlers.h"

TW_UINT16 HandlePalette8(SourceContext& context, const Triplet& triplet) {
    if (context.state < kStateOpen || context.state > kStateXferReady) return Fail(context, TWCC_SEQERROR);
    if (triplet.MSG != MSG_GET) return Fail(context, TWCC_BADPROTOCOL);
    auto* palette = static_cast<TW_PALETTE8*>(triplet.pData);
    palette->NumColors = 0;
    palette->PaletteType = TWPA_CMY;
    return TWRC_SUCCESS;
}
