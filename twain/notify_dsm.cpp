#include "notify_dsm.h"

#include <windows.h>

#include "framework/activation_context.h"
#include "framework/diag_log.h"
#include "source_context.h"
#include "triplet_log.h"

namespace {

const char kManagerName[] = "twain_32.dll";

// The manager that loaded the source is already in the process; asking the
// loader by name first keeps the module's activation context from steering
// the load to another copy.
HMODULE ReachManager(bool* loadedHere) {
    *loadedHere = false;
    HMODULE manager = GetModuleHandleA(kManagerName);
    if (manager != nullptr) return manager;
    BuildModuleActivationContext();
    ModuleActivationScope scope;
    manager = LoadLibraryA(kManagerName);
    *loadedHere = manager != nullptr;
    return manager;
}

// From the source to the application; an announced transfer is ready (state 6).
void Send(SourceContext& context, DSMENTRYPROC entry, TW_UINT16 message) {
    if (message == MSG_XFERREADY) ChangeState(context, kStateXferReady);
    entry(&context.sourceIdentity, &context.appIdentity, DG_CONTROL, DAT_NULL, message, nullptr);
}

}  // namespace

int NotifyDSM(TW_UINT16 message) {
    SourceContext* context = g_pSourceContext;
    if (context == nullptr) return 1;
    // Managers keep a message for the application's next MSG_PROCESSEVENT: a
    // request to close a window the application is closing itself would
    // reach it at its next enabling, before that one's MSG_XFERREADY.
    if (message == MSG_CLOSEDSREQ && context->applicationClosing) {
        DIAG_LOG("notify MSG_CLOSEDSREQ withheld: the application is closing the source itself");
        return 0;
    }
    // One announcement per transfer: while one is pending or running (states
    // 6 and 7) a Capture or Enter would leave the application a second one
    // that arrives out of sequence.
    if (message == MSG_XFERREADY && context->state != kStateEnabled) return 0;
    // A TWAIN 2 manager takes notifications through the DSM_Entry it handed
    // over: a 64-bit system has no twain_32.dll, and the 32-bit manager's
    // redirection of that name does not take effect everywhere.
    if (context->managerEntry.DSM_Entry != nullptr) {
        Send(*context, reinterpret_cast<DSMENTRYPROC>(context->managerEntry.DSM_Entry), message);
        if (g_DiagLogOn) LogNotification(message, "the manager's entry point", 0);
        return 0;
    }
    bool loadedHere = false;
    HMODULE manager = ReachManager(&loadedHere);
    if (manager == nullptr) {
        if (g_DiagLogOn) LogNotification(message, kManagerName, 1);
        return 1;
    }
    auto entry = reinterpret_cast<DSMENTRYPROC>(
        reinterpret_cast<void (*)()>(GetProcAddress(manager, "DSM_Entry")));
    if (entry != nullptr) Send(*context, entry, message);
    if (loadedHere) FreeLibrary(manager);
    if (g_DiagLogOn) LogNotification(message, kManagerName, entry != nullptr ? 0 : 1);
    return entry != nullptr ? 0 : 1;
}
