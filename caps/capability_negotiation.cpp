// DG_CONTROL / DAT_CAPABILITY. Not available yet.
#include "twain/handlers.h"

TW_UINT16 HandleCapability(SourceContext& context, const Triplet&) { return Fail(context, TWCC_BADPROTOCOL); }
