// DG_CONTROL / DAT_USERINTERFACE: enabling opens the chosen camera with the
// preview window, or without the user interface with a hidden capture;
// disabling closes and destroys it.
#include <memory>
#include <new>

#include "camera/camera_ops.h"
#include "caps/transfer_count.h"
#include "camera/ui_texts.h"
#include "framework/diag_log.h"
#include "handlers.h"
#include "notify_dsm.h"
#include "preview/preview_access.h"

namespace {

constexpr int kNoCamera = -1;
constexpr int kNoChoice = -2;

// The camera to preview: the only one connected, or the user's choice among
// several; kNoCamera when none is connected, kNoChoice when the user chose
// none. Without the user interface nobody may be there to choose: the camera
// this user chose last, when connected, or else the first.
int ChooseDevice(const SourceWindows& windows, HWND parent, CameraDevInfo* devices, bool userPresent) {
    int count = kCameraListCapacity;
    // The count the library left decides, whatever status it answered.
    CameraEnumerateDevice(devices, &count);
    if (count <= 0) return kNoCamera;
    if (count == 1) return 0;
    // A library that claims more records than the buffer holds filled at most the buffer.
    if (count >= kCameraListCapacity) {
        DIAG_LOG("the camera library lists %d cameras: the source offers the first %d", count, kCameraListCapacity);
        count = kCameraListCapacity;
    }
    const int chosen =
        userPresent ? windows.chooseCamera(parent, devices, count) : windows.lastChosenCamera(devices, count);
    return chosen >= 0 && chosen < count ? chosen : kNoChoice;
}

TW_UINT16 EnableSource(SourceContext& context, const TW_USERINTERFACE& ui) {
    if (context.state != kStateOpen) return Fail(context, TWCC_SEQERROR);
    context.hParent = static_cast<HWND>(ui.hParent);

    std::unique_ptr<CameraDevInfo[]> devices(new (std::nothrow) CameraDevInfo[kCameraListCapacity]());
    if (devices == nullptr) return Fail(context, TWCC_LOWMEMORY);
    const TW_UINT32 opener = context.appIdentity.Id;
    const int chosen = ChooseDevice(*context.windows, context.hParent, devices.get(), ui.ShowUI != 0);
    // The selection dialog runs the application's messages: the application
    // may have closed the source, or another one opened it, meanwhile.
    if (context.state != kStateOpen || context.appIdentity.Id != opener) return Fail(context, TWCC_SEQERROR);
    if (chosen == kNoCamera) {
        if (ui.ShowUI != 0) context.windows->reportNoCamera(context.hParent);
        return FailWithLaterCode(context, TWCC_CHECKDEVICEONLINE, TWCC_OPERATIONERROR);
    }
    // The user knows the enabling ended: nothing more to report.
    if (chosen == kNoChoice) return Fail(context, TWCC_OPERATIONERROR);

    // The window copies the record, so the buffer goes when this call
    // returns. Its camera starts to open now, while the window is built.
    PreviewPort* window = ui.ShowUI != 0 ? context.windows->newPreview(context.hParent, devices[chosen], NotifyDSM)
                                         : context.windows->newHiddenCapture(devices[chosen], NotifyDSM);
    if (window == nullptr) return Fail(context, TWCC_LOWMEMORY);
    context.previewWin = window;
    context.previewThread = GetCurrentThreadId();
    context.previewThreadHandle = OpenThread(SYNCHRONIZE, FALSE, context.previewThread);
    context.userInterfaceShown = ui.ShowUI != 0;
    if (ui.ShowUI == 0) window->ReportFailuresSilently();
    window->CreateHidden(PreviewTemplateId(), context.hParent);
    // Events the application hands over reach the window's keyboard handling (Enter captures).
    context.hDialogWnd = window->PreviewWindowHandle();
    // Without its window the source would answer success and never announce a transfer.
    if (context.hDialogWnd == nullptr) {
        ShutDownPreview(context);
        return Fail(context, TWCC_OPERATIONERROR);
    }

    // With the user interface every Capture is one image; without it the
    // application may ask for a series of new frames, each after the last.
    const TW_INT16 count = CurrentTransferCount(*context.capabilityStore);
    context.seriesLength = ui.ShowUI == 0 && count > 1 ? count : 1;
    context.imagesLeft = context.seriesLength;
    if (ui.ShowUI != 0) {
        window->ShowPreview();
        ChangeState(context, kStateEnabled);
        return TWRC_SUCCESS;
    }
    // Hidden, the window opens the camera now, before the announcement: the
    // application may ask for the image from another thread at once, and a
    // transfer never touches the window. Announced from state 5, as every
    // announcement is; the state is 6 afterwards even without a manager to tell.
    window->OpenCameraNow();
    ChangeState(context, kStateEnabled);
    const TW_UINT32 closes = context.closeCount;
    NotifyDSM(MSG_XFERREADY);
    // The announcement ran the application's callback, which may have closed
    // the source (nothing more is touched) or disabled it (state 4): the
    // enabling then answers that it did not stand. What else it did there (a
    // transfer, its end) stands as it left it.
    if (context.closeCount != closes) return TWRC_FAILURE;
    if (context.previewWin != window || context.state < kStateEnabled) return Fail(context, TWCC_SEQERROR);
    // No manager could be told: the transfer is ready all the same.
    if (context.state == kStateEnabled) ChangeState(context, kStateXferReady);
    return TWRC_SUCCESS;
}

TW_UINT16 DisableSource(SourceContext& context) {
    if (context.state < kStateEnabled || context.state > kStateTransferring) return Fail(context, TWCC_SEQERROR);
    context.imagesLeft = 0;
    ShutDownPreview(context);
    ChangeState(context, kStateOpen);
    return TWRC_SUCCESS;
}

}  // namespace

TW_UINT16 HandleUserInterface(SourceContext& context, const Triplet& triplet) {
    switch (triplet.MSG) {
        case MSG_ENABLEDS: return EnableSource(context, *static_cast<const TW_USERINTERFACE*>(triplet.pData));
        case MSG_DISABLEDS: return DisableSource(context);
        default: return Fail(context, TWCC_BADPROTOCOL);
    }
}
