/*
 * Keeps repeated camera calls from flooding the diagnostic log. NoteFrameCallStatus compares
 * against the status slots without a lock and comes here only on a difference; the slot is then
 * updated under the lock, and the call's one-minute window decides whether the change gets a line,
 * a closing notice or just a count. CameraInit resets slots and windows after a successful open.
 */
#include "frame_call_log.h"

#include <chrono>
#include <mutex>

#include "framework/diag_log.h"

// Each slot needs its explicit value: one left out would start at 0, and a first status of 0 would
// go unlogged.
std::atomic<int> g_lastFrameCallStatus[kFrameCallCount] = {
    {kNoFrameCallStatus}, {kNoFrameCallStatus}, {kNoFrameCallStatus},
    {kNoFrameCallStatus}, {kNoFrameCallStatus}, {kNoFrameCallStatus}};

namespace {

// Both name tables are indexed by FrameCall and must keep its order.
constexpr const char* kCallNames[kFrameCallCount] = {"CameraGetImageBuffer",     "CameraImageProcess",
                                                     "CameraImageOverlay",       "CameraDisplayRGB24",
                                                     "CameraReleaseImageBuffer", "CameraGetFrameStatistic"};
constexpr const char* kCallers[kFrameCallCount] = {"capture loop", "capture loop", "capture loop",
                                                   "capture loop", "capture loop", "status line"};
// A status that flips more often than this in a minute is not logged every time.
constexpr int kChangesLoggedPerMinute = 8;
constexpr std::chrono::minutes kWindow(1);

// Touched on changes only, which are rare: one lock for all of them.
struct ChangeWindow {
    std::chrono::steady_clock::time_point started;
    int logged = 0;
    bool quiet = false;  // the line saying that changes go unlogged was written
    int unlogged = 0;
};
std::mutex g_changeLock;
ChangeWindow g_windows[kFrameCallCount];

}  // namespace

void NoteFrameCallChange(FrameCall call, int status) {
    std::lock_guard<std::mutex> hold(g_changeLock);
    // Relaxed order is enough, since the lock already orders the writers and the slot guards no
    // other data.
    const int before = g_lastFrameCallStatus[call].exchange(status, std::memory_order_relaxed);
    // Another thread noted this very change meanwhile.
    if (before == status) return;
    ChangeWindow& window = g_windows[call];
    const auto now = std::chrono::steady_clock::now();
    // unlogged is kept here so that the new window's first line can report it. A first status and
    // seven changes use up the eight lines, the ninth writes the notice, and later ones are
    // counted until a change arrives a minute or more after the window began.
    if (before == kNoFrameCallStatus || now - window.started >= kWindow) {
        window.started = now;
        window.logged = 0;
        window.quiet = false;
    }
    if (before == kNoFrameCallStatus) {
        ++window.logged;
        DIAG_LOG("camera %s status %d (%s's first call; logged again when its status changes)", kCallNames[call],
                 status, kCallers[call]);
    } else if (window.logged < kChangesLoggedPerMinute) {
        ++window.logged;
        if (window.unlogged > 0)
            DIAG_LOG("camera %s status %d (%s, was %d; %d changes before it not logged)", kCallNames[call], status,
                     kCallers[call], before, window.unlogged);
        else
            DIAG_LOG("camera %s status %d (%s, was %d)", kCallNames[call], status, kCallers[call], before);
        window.unlogged = 0;
    } else if (!window.quiet) {
        window.quiet = true;
        DIAG_LOG("camera %s status %d (%s, was %d): its status changes too often, further changes in this minute "
                 "are not logged",
                 kCallNames[call], status, kCallers[call], before);
    } else {
        ++window.unlogged;
    }
}

void ForgetFrameCallStatuses() {
    std::lock_guard<std::mutex> hold(g_changeLock);
    for (int call = 0; call < kFrameCallCount; ++call) {
        g_lastFrameCallStatus[call].store(kNoFrameCallStatus, std::memory_order_relaxed);
        // Also drops any count of unlogged changes.
        g_windows[call] = ChangeWindow{};
    }
}
