// DG_CONTROL / DAT_ENTRYPOINT: a TWAIN 2 manager's own DSM_Entry and memory
// functions, handed over before MSG_OPENDS and kept until MSG_CLOSEDS.
#include <cstring>

#include "records/application_memory.h"
#include "handlers.h"

namespace {

TW_UINT16 SetEntryPoint(SourceContext& context, const TW_ENTRYPOINT& given) {
    if (context.state != kStateLoaded) return Fail(context, TWCC_SEQERROR);
    if (given.Size < sizeof(TW_ENTRYPOINT) || given.DSM_Entry == nullptr) return Fail(context, TWCC_BADVALUE);
    context.managerEntry = given;
    context.managerEntry.Size = sizeof(TW_ENTRYPOINT);
    return TWRC_SUCCESS;
}

TW_UINT16 GetEntryPoint(SourceContext& context, TW_ENTRYPOINT& answer) {
    // Size is input here: it tells how much room the caller's record has, so it is tested before
    // the record is overwritten.
    if (answer.Size < sizeof(TW_ENTRYPOINT)) return Fail(context, TWCC_BADVALUE);
    // DSM_Entry also marks whether anything is stored, since SetEntryPoint refuses null and
    // ForgetManagerEntry zeroes it.
    if (context.managerEntry.DSM_Entry == nullptr) return Fail(context, TWCC_SEQERROR);
    answer = context.managerEntry;
    return TWRC_SUCCESS;
}

}  // namespace

TW_UINT16 HandleEntryPoint(SourceContext& context, const Triplet& triplet) {
    auto* record = static_cast<TW_ENTRYPOINT*>(triplet.pData);  // present for MSG_SET and MSG_GET
    switch (triplet.MSG) {
        case MSG_SET: return SetEntryPoint(context, *record);
        case MSG_GET: return GetEntryPoint(context, *record);
        default: return Fail(context, TWCC_BADPROTOCOL);
    }
}

void ForgetManagerEntry(SourceContext& context) { memset(&context.managerEntry, 0, sizeof context.managerEntry); }
