// DG_CONTROL / DAT_USERINTERFACE. Enabling is not available yet.
#include "handlers.h"

TW_UINT16 HandleUserInterface(SourceContext& context, const Triplet&) { return Fail(context, TWCC_BADPROTOCOL); }
