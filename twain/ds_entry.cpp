// The data source's only export.
#include <windows.h>

#include "dispatch.h"
#include "framework/diag_log.h"
#include "framework/module_hold.h"
#include "handlers.h"
#include "triplet_log.h"

namespace {

// While an application has the source open, only its calls are served.
bool IsForeignCaller(const SourceContext& context, const TW_IDENTITY* origin) {
    if (context.appIdentity.Id == 0) return false;
    return origin == nullptr || origin->Id != context.appIdentity.Id;
}

TW_UINT16 ProcessEvent(SourceContext& context, TW_MEMREF data) {
    if (data == nullptr) return Fail(context, TWCC_BADVALUE);
    auto* event = static_cast<TW_EVENT*>(data);
    if (context.hDialogWnd != nullptr && event->pEvent != nullptr &&
        IsDialogMessageA(context.hDialogWnd, static_cast<MSG*>(event->pEvent))) {
        event->TWMessage = MSG_NULL;
        return TWRC_DSEVENT;
    }
    return TWRC_NOTDSEVENT;
}

// The triplets that reach the cameras before the source is open: listing
// the source reads the camera's name, and the open makes every later
// triplet one that may. Nothing else waits for the library.
bool NeedsCameraLibrary(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG) {
    return DG == DG_CONTROL && DAT == DAT_IDENTITY && (MSG == MSG_GET || MSG == MSG_OPENDS);
}

// A window belongs to the thread that created it: from another thread its
// destruction fails and its object would be gone under it, and a call sent
// to it waits for a message loop that thread may not run.
bool ChangesPreviewWindow(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG) {
    if (MSG == MSG_PROCESSEVENT) return true;
    if (DG != DG_CONTROL) return false;
    return DAT == DAT_USERINTERFACE || (DAT == DAT_IDENTITY && MSG == MSG_CLOSEDS);
}

TW_UINT16 RunTriplet(SourceContext& context, const Triplet& triplet) {
    if (!(triplet.DG == DG_CONTROL && triplet.DAT == DAT_STATUS)) context.status.ConditionCode = TWCC_SUCCESS;
    const bool libraryMissing = NeedsCameraLibrary(triplet.DG, triplet.DAT, triplet.MSG) &&
                                context.startCameraLibrary != nullptr && !context.startCameraLibrary();
    const TW_UINT16 result = libraryMissing ? Fail(context, TWCC_BUMMER) : DispatchTriplet(context, triplet);
    if (g_DiagLogOn) LogTriplet(triplet, result, context.status.ConditionCode);
    return result;
}

}  // namespace

extern "C" TW_UINT16 TW_CALLINGSTYLE DS_Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                              TW_MEMREF pData) {
    SourceContext* context = g_pSourceContext;
    if (context == nullptr) return TWRC_FAILURE;
    // The caller's own reference keeps the module for this call: holds whose
    // release could not be made inside an earlier one go now.
    ReleaseDeferredModuleHolds();
    if (IsForeignCaller(*context, pOrigin)) return TWRC_FAILURE;
    CloseWindowOfEndedThread(*context);
    if (ChangesPreviewWindow(DG, DAT, MSG) && !OnPreviewThread(*context)) return Fail(*context, TWCC_SEQERROR);
    if (MSG == MSG_PROCESSEVENT) return ProcessEvent(*context, pData);
    // A triplet may run the application's code (an announcement through its
    // callback, a dialog's message loop), which may close the source and make
    // the manager unload the module: it is held until the triplet returns,
    // and when the application closed the source inside, the hold's release
    // waits for the next call, as this one returns into the module's code.
    HoldModule();
    const TW_UINT32 closes = context->closeCount;
    const TW_UINT16 result = RunTriplet(*context, Triplet{pOrigin, DG, DAT, MSG, pData});
    if (context->closeCount != closes && !(DG == DG_CONTROL && DAT == DAT_IDENTITY && MSG == MSG_CLOSEDS))
        ReleaseModuleHoldLater();
    else
        ReleaseModuleHold();
    return result;
}
