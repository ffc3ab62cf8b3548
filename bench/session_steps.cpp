/*
 * Carries out the steps of a TWAIN session that several benches share, each returning false with
 * the reason in error. A native image is fetched, freed and then ended, and the count of images
 * still pending is checked against what the caller expects. Disabling is timed, then late messages
 * are drained so that the session can be enabled again.
 */
#include "session_steps.h"

#include "bench_timing.h"
#include "image_transfer.h"

bool EndSeriesImage(DsmSession& session, int left, std::string* error) {
    TW_PENDINGXFERS pending = {};
    if (session.Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS) {
        *error = session.lastError();
        return false;
    }
    // A differing count would leave the caller's loop out of step with the source, so it ends the
    // measurement. For a single image left is 0.
    if (pending.Count != left) {
        *error = "MSG_ENDXFER left " + std::to_string(pending.Count) + " images of the series, not " +
                 std::to_string(left);
        return false;
    }
    return true;
}

bool NativeImage(DsmSession& session, int left, std::string* error) {
    TW_MEMREF handle = nullptr;
    if (session.Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle, {TWRC_XFERDONE}) != TWRC_XFERDONE) {
        *error = session.lastError();
        return false;
    }
    // The application owns the block of a native transfer. Freeing it before MSG_ENDXFER means it
    // is released even if that call fails.
    GlobalFree(static_cast<HGLOBAL>(handle));
    return EndSeriesImage(session, left, error);
}

bool WaitForFrames(DsmSession& session, StandIn* standIn, int frames, std::string* error) {
    if (standIn == nullptr) {
        session.PumpMessages(200);
        return true;
    }
    // The target is relative: with 12 frames painted so far and 2 asked for, the wait ends at 14.
    const int start = standIn->Displayed();
    if (session.PumpMessages(kStreamTimeoutMs, [&] { return standIn->Displayed() >= start + frames; })) return true;
    *error = "the source paints no frames";
    return false;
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
