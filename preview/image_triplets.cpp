// DG_IMAGE information, layout and transfer triplets. Not available yet.
#include "twain/handlers.h"

// None of these handlers looks at its triplet: every message, MSG_GET included, gets the same
// failure, and the application's data is neither read nor written.
TW_UINT16 HandleImageInfo(SourceContext& context, const Triplet&) { return Fail(context, TWCC_BADPROTOCOL); }
TW_UINT16 HandleImageLayout(SourceContext& context, const Triplet&) { return Fail(context, TWCC_BADPROTOCOL); }
TW_UINT16 HandleImageMemXfer(SourceContext& context, const Triplet&) { return Fail(context, TWCC_BADPROTOCOL); }
TW_UINT16 HandleImageNativeXfer(SourceContext& context, const Triplet&) { return Fail(context, TWCC_BADPROTOCOL); }
TW_UINT16 HandleImageFileXfer(SourceContext& context, const Triplet&) { return Fail(context, TWCC_BADPROTOCOL); }
