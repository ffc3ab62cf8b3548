/*
 * Records each call made through the installed manager entry, with the source state and the
 * preview event count at that moment, so tests can check order as well as arguments.
 */
#include "manager_recorder.h"

#if !defined(_WIN32)
#include "fake_preview.h"
#include "stand_in_control.h"

namespace {

std::vector<ManagerCall> g_calls;

TW_UINT16 RecordingEntry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                         TW_MEMREF data) {
    // The state is read through g_pSourceContext, which must not be null when a call arrives.
    g_calls.push_back({origin, destination, dg, dat, msg, data, g_pSourceContext->state, FakePreviewEvents().size()});
    return TWRC_SUCCESS;
}

}  // namespace

void InstallRecordingManager(bool resident) {
    g_calls.clear();
    host::SetManagerEntry(reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&RecordingEntry)), true, resident);
}

const std::vector<ManagerCall>& ManagerCalls() { return g_calls; }
#endif
