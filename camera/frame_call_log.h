// The capture loop calls the camera library at the camera's frame rate, and
// the status line once a second: the diagnostic log gets a line for such a
// call only when its status changes, so that a failing call shows once with
// its status, and again when it recovers, not at every frame. When nothing
// changes a call costs one comparison: nothing is formatted or allocated.
#pragma once

#include <atomic>
#include <cstdint>

enum FrameCall : int {
    kFrameCallGetImageBuffer,
    kFrameCallImageProcess,
    kFrameCallImageOverlay,
    kFrameCallDisplayRGB24,
    kFrameCallReleaseImageBuffer,
    kFrameCallGetFrameStatistic,
    kFrameCallCount
};

// The status each call answered last; kNoFrameCallStatus before its first call.
constexpr int kNoFrameCallStatus = INT32_MIN;
extern std::atomic<int> g_lastFrameCallStatus[kFrameCallCount];

// Logs a change of the call's status: at most a few lines a minute for each
// call, so that a status that keeps flipping cannot fill the log.
void NoteFrameCallChange(FrameCall call, int status);
// Each camera's open starts afresh: the first status of each call is logged again.
void ForgetFrameCallStatuses();

inline int NoteFrameCallStatus(FrameCall call, int status) {
    if (g_lastFrameCallStatus[call].load(std::memory_order_relaxed) != status) NoteFrameCallChange(call, status);
    return status;
}
