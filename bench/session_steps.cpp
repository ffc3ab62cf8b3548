#include "session_steps.h"

#include <cstring>

#include "bench_timing.h"
#include "image_transfer.h"

namespace {

struct FindOwned {
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<FindOwned*>(parameter);
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    if (strcmp(className, "#32770") != 0 || GetWindow(window, GW_OWNER) != search->owner) return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

bool AnnounceAgain(DsmSession& session, std::string* error) {
    FindOwned search{session.window(), nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindOwnedDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) {
        *error = "the source shows no window of this application's to capture from";
        return false;
    }
    SendMessageA(search.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return WaitForTransferReady(session, kAnnounceTimeoutMs, error);
}

bool Disable(DsmSession& session, std::vector<double>& times, std::string* error) {
    bool disabled = false;
    times.push_back(TimeMs([&] { disabled = session.Disable(); }));
    if (!disabled) {
        *error = session.lastError();
        return false;
    }
    // The closing window asks to be closed, once or more; the next enabling must not take that for its answer.
    while (session.WaitForSourceMessage(200) != MSG_NULL) {
    }
    return true;
}
