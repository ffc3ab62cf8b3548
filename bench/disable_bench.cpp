/*
 * For each frame size, measures the camera's own close and then a disable of the streaming source
 * in every run, so that both medians come from the same conditions. The median close plus a fixed
 * allowance becomes the limit of the check. The first failure ends the whole bench with a message
 * in error.
 */
#include "disable_bench.h"

#include <cstdio>
#include <vector>

#include "bench_frames.h"
#include "bench_timing.h"
#include "image_transfer.h"
#include "session_steps.h"

namespace {

constexpr double kDisableBeyondCloseMs = 2;
const FrameSize kDisableSizes[] = {{1280, 960, 30}, {2592, 1944, 30}};

}  // namespace

// Closing costs the camera's close: what MSG_DISABLEDS takes beyond the
// library's own CameraStop and CameraUnInit of a streaming camera.
bool BenchDisable(DsmSession& session, StandIn& standIn, int runs, Checks& checks, std::string* error) {
    printf("\nMSG_DISABLEDS without user interface while streaming (ms), against the camera's own stop and close\n");
    printf("%-10s %5s | %10s %8s | %8s\n", "size", "fps", "own close", "limit", "disable");
    for (const FrameSize& size : kDisableSizes) {
        if (!standIn.Configure(size)) {
            *error = "the stand-in refused the camera configuration";
            return false;
        }
        // This result is dropped: the first measurement after a new configuration stays out of the
        // medians.
        standIn.Measure(session.window());
        std::vector<double> closes, disables;
        for (int run = 0; run < runs; ++run) {
            closes.push_back(standIn.Measure(session.window()).closeMs);
            if (!session.Enable(false) || !WaitForTransferReady(session, kAnnounceTimeoutMs, error)) {
                // A failed wait may have left its own message, which is kept; lastError only fills
                // an empty one, so error must come in empty.
                if (error->empty()) *error = session.lastError();
                return false;
            }
            if (!WaitForFrames(session, &standIn, 3, error) || !Disable(session, disables, error)) return false;
        }
        // With closes of 40, 42 and 50 ms the limit is 42 + 2 = 44 ms.
        const double limit = Median(closes) + kDisableBeyondCloseMs;
        const std::string name = SizeName(size.width, size.height);
        printf("%-10s %5d | %10.2f %8.2f | %8.2f\n", name.c_str(), size.frameRate, Median(closes), limit,
               Median(disables));
        checks.Add("MSG_DISABLEDS without UI, beyond the camera's own stop and close " + name, Median(disables),
                   limit, "ms");
    }
    return true;
}
