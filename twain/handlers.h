// One handler per triplet, in a file named after its data argument type.
// Each tests the TWAIN state first, the message second, answers with a
// return code and leaves a condition code in the context on failures that
// have one. Where a handler bends that on purpose, a line there says why:
// - HandleCapability tests no state: MSG_SET and MSG_RESET work in states 5 to 7.
// - HandleImageLayout tests no state: it reads only the camera's size.
// - HandleImageMemXfer answers TWCC_BADPROTOCOL out of state 6 and serves
//   every message like MSG_GET.
// - HandleSetupFileXfer accepts MSG_SET in states 5 and 6, with a window open.
// - HandleIdentity tests no state for MSG_GET, and waits a second before
//   answering MSG_GETCURRENT, MSG_GETDEFAULT, MSG_GETFIRST and MSG_GETNEXT.
// - HandlePendingXfers writes Count 0 for MSG_ENDXFER before its state test.
#pragma once

#include "source_context.h"
#include "triplet.h"

TW_UINT16 HandleCapability(SourceContext& context, const Triplet& triplet);
TW_UINT16 HandleEntryPoint(SourceContext& context, const Triplet& triplet);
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

// Where the file transfer writes when the application named no file.
constexpr char kDefaultTransferFile[] = "TWAIN.TMP";

// Drops what DAT_ENTRYPOINT stored: the next session may come through
// another manager, or through one that gives none.
void ForgetManagerEntry(SourceContext& context);

// Stores the condition code and answers TWRC_FAILURE.
inline TW_UINT16 Fail(SourceContext& context, TW_UINT16 conditionCode) {
    context.status.ConditionCode = conditionCode;
    return TWRC_FAILURE;
}

// Applications written for protocol 1.5 and older know no condition code
// above TWCC_BADDEST.
inline bool KnowsOnlyEarlyConditionCodes(const TW_IDENTITY& application) {
    return application.ProtocolMajor <= 1 && application.ProtocolMinor <= 5;
}

// Fails with `conditionCode`, or with `earlyCode` for an application that
// knows only the early condition codes.
inline TW_UINT16 FailWithLaterCode(SourceContext& context, TW_UINT16 conditionCode, TW_UINT16 earlyCode) {
    return Fail(context, KnowsOnlyEarlyConditionCodes(context.appIdentity) ? earlyCode : conditionCode);
}
