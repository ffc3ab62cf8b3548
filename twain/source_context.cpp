#include "source_context.h"

#include <cstring>
#include <new>

#include "records/application_memory.h"
#include "framework/diag_log.h"
#include "caps/capability_store.h"
#include "preview/preview_access.h"
#include "product_version.h"

SourceContext* g_pSourceContext = nullptr;

void CopyTwainString(char* dest, size_t size, const char* source, size_t maxChars) {
    size_t length = strnlen(source, maxChars);
    // The size must be at least 1, since size - 1 would wrap on 0. With size 34 and a 40-character
    // source, 33 characters are kept.
    if (length > size - 1) length = size - 1;
    memcpy(dest, source, length);
    // Zeroes the whole tail, not one byte, so no stale bytes go out with the record.
    memset(dest + length, 0, size - length);
}

void FillSourceIdentity(TW_IDENTITY& identity) {
    memset(&identity, 0, sizeof identity);
    identity.Id = 0;
    identity.Version.MajorNum = VX_VERSION_MAJOR;
    identity.Version.MinorNum = VX_VERSION_MINOR;
    identity.Version.Language = 86;
    identity.Version.Country = TWCY_CHINA;
    CopyTwainString(identity.Version.Info, sizeof identity.Version.Info, VX_VERSION_TEXT, 33);
    identity.ProtocolMajor = 1;
    identity.ProtocolMinor = 8;
    // The protocol stays 1.8: DF_DS2 alone tells a TWAIN 2 manager to hand
    // over its entry points, and no manager or application asks for more.
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_DS2;
    CopyTwainString(identity.Manufacturer, sizeof identity.Manufacturer, "Vexelor", 33);
    CopyTwainString(identity.ProductFamily, sizeof identity.ProductFamily, "Vexelor TWAIN Platform", 33);
    CopyTwainString(identity.ProductName, sizeof identity.ProductName, "Vexelor TWAIN Platform", 33);
}

SourceContext* CreateSourceContext(const SourceWindows* windows) {
    SourceContext* context = new (std::nothrow) SourceContext();
    if (context == nullptr) return nullptr;
    context->capabilityStore = new (std::nothrow) CapabilityStore();
    if (context->capabilityStore == nullptr) {
        delete context;
        return nullptr;
    }
    InitCapabilityStore(*context->capabilityStore);
    FillSourceIdentity(context->sourceIdentity);
    context->appIdentity.Id = 0;
    context->previewWin = nullptr;
    context->previewThread = 0;
    context->previewThreadHandle = nullptr;
    context->windows = windows;
    context->startCameraLibrary = nullptr;
    context->status = TW_STATUS{};
    context->state = kStateLoaded;
    context->pendingImageWidth = 0;
    context->pendingImageHeight = 0;
    context->seriesLength = 0;
    context->imagesLeft = 0;
    context->hParent = nullptr;
    context->hDialogWnd = nullptr;
    context->transferFile[0] = '\0';
    context->managerEntry = TW_ENTRYPOINT{};
    context->userInterfaceShown = false;
    context->applicationClosing = false;
    context->closeCount = 0;
    UseManagerEntry(&context->managerEntry);
    context->transferFileRefused = false;
    return context;
}

void ChangeState(SourceContext& context, TW_UINT32 state) {
    if (state != kStateTransferring) {
        context.pendingImageWidth = 0;
        context.pendingImageHeight = 0;
    }
    context.state = state;
}

bool OnPreviewThread(const SourceContext& context) {
    // The null test has to stay: ShutDownPreview leaves previewThread at its old value, which
    // means nothing once the window is gone.
    return context.previewWin == nullptr || context.previewThread == GetCurrentThreadId();
}

namespace {

void ForgetPreview(SourceContext& context) {
    if (context.previewWin != nullptr) context.windows->deletePreview(context.previewWin);
    context.previewWin = nullptr;
    context.hDialogWnd = nullptr;
    if (context.previewThreadHandle != nullptr) CloseHandle(context.previewThreadHandle);
    context.previewThreadHandle = nullptr;
}

}  // namespace

void ShutDownPreview(SourceContext& context) {
    if (context.previewWin != nullptr) {
        // The application asked for this close: the window's close sequence asks it nothing.
        context.applicationClosing = true;
        context.previewWin->ClosePreview();
        context.applicationClosing = false;
    }
    ForgetPreview(context);
}

void CloseWindowOfEndedThread(SourceContext& context) {
    if (context.previewWin == nullptr || context.previewThreadHandle == nullptr ||
        context.previewThread == GetCurrentThreadId() ||
        WaitForSingleObject(context.previewThreadHandle, 0) != WAIT_OBJECT_0)
        return;
    DIAG_LOG("the thread of the preview window has ended: its camera closes");
    // Without its window the close sequence runs here, and asks the application to close.
    context.previewWin->ClosePreview();
    ForgetPreview(context);
}

void DestroySourceContext(SourceContext* context) {
    if (context == nullptr) return;
    UseManagerEntry(nullptr);
    if (context->capabilityStore != nullptr) {
        ClearCapabilityStore(*context->capabilityStore);
        delete context->capabilityStore;
    }
    delete context;
}
