#include "series_bench.h"

#include <cstdio>
#include <vector>

#include "bench_frames.h"
#include "bench_timing.h"
#include "capabilities.h"
#include "image_transfer.h"
#include "session_steps.h"

namespace {

constexpr int kSeriesImages = 5;
const FrameSize kSeriesSizes[] = {{1280, 960, 30}, {1280, 960, 60}};

}  // namespace

// Each image of a series is a new frame: after the first, the rest can come
// no faster than the camera sends frames. They take at most one frame period
// each and two more, from the end of the first image to the end of the last.
bool BenchSeries(DsmSession& session, StandIn& standIn, int runs, Checks& checks, std::string* error) {
    printf("\na series of %d native images without user interface (ms): from the end of the first image to the end "
           "of the last,\nagainst %d frame periods\n", kSeriesImages, kSeriesImages + 1);
    printf("%-10s %5s | %8s %8s | %8s\n", "size", "fps", "period", "limit", "series");
    if (!SetOneValue(session, CAP_XFERCOUNT, TWTY_INT16, kSeriesImages)) {
        *error = "CAP_XFERCOUNT refused: " + session.lastError();
        return false;
    }
    for (const FrameSize& size : kSeriesSizes) {
        if (!standIn.Configure(size)) {
            *error = "the stand-in refused the camera configuration";
            return false;
        }
        std::vector<double> series, unused;
        for (int run = 0; run < runs; ++run) {
            if (!session.Enable(false) || !WaitForTransferReady(session, kAnnounceTimeoutMs, error)) {
                if (error->empty()) *error = session.lastError();
                return false;
            }
            if (!NativeImage(session, kSeriesImages - 1, error)) return false;
            const double start = NowMs();
            for (int left = kSeriesImages - 2; left >= 0; --left)
                if (!NativeImage(session, left, error)) return false;
            series.push_back(NowMs() - start);
            if (!Disable(session, unused, error)) return false;
        }
        const double period = 1000.0 / size.frameRate;
        const double limit = (kSeriesImages + 1) * period;
        const std::string name = SizeName(size.width, size.height);
        printf("%-10s %5d | %8.2f %8.2f | %8.2f\n", name.c_str(), size.frameRate, period, limit, Median(series));
        checks.Add("a series of " + std::to_string(kSeriesImages) + " beyond its first image " + name + " at " +
                       std::to_string(size.frameRate) + " fps",
                   Median(series), limit, "ms");
    }
    return SetOneValue(session, CAP_XFERCOUNT, TWTY_INT16, 1);
}
