// One handler per triplet. Each tests the TWAIN state first, the message
// second, answers with a return code and leaves a condition code in the
// context on failures that have one.
#pragma once

#include "source_context.h"
#include "triplet.h"

TW_UINT16 HandleCapability(SourceContext& context, const Triplet& triplet);
TW_UINT16 HandleIdentity(SourceContext& context, const Triplet& triplet);
TW_UINT16 HandlePendingXfers(SourceContext& context, const Triplet& triplet);
TW_UINT16 HandleSetupMemXfer(SourceContext& context, const Triplet& triplet);
TW_UINT16 HandleSetupFileXfer(SourceContext& context, const Triplet& triplet);
TW_UINT16 HandleStatus(SourceContext& context, const Triplet& triplet);
TW_UINT16 HandleUserInterface(SourceContext& context, const Triplet& triplet);
TW_UINT16 HandleXferGroup(SourceContext& context, const Triplet& triplet);
TW_UINT16 HandleImageInfo(SourceContext& context, const Triplet& triplet);
TW_UINT16 HandleImageLayout(SourceContext& context, const Triplet& triplet);
TW_UINT16 HandleImageMemXfer(SourceContext& context, const Triplet& triplet);
TW_UINT16 HandleImageNativeXfer(SourceContext& context, const Triplet& triplet);
TW_UINT16 HandleImageFileXfer(SourceContext& context, const Triplet& triplet);
TW_UINT16 HandlePalette8(SourceContext& context, const Triplet& triplet);

// Stores the condition code and answers TWRC_FAILURE.
inline TW_UINT16 Fail(SourceContext& context, TW_UINT16 conditionCode) {
    context.status.ConditionCode = conditionCode;
    return TWRC_FAILURE;
}
