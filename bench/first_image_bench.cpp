/*
 * Each run first times the camera's own open, then enables the source and takes one image through
 * to the end of its transfer, reading the clock between the steps. In the same enabling it then
 * waits for more preview frames and times a second transfer, which has no camera start in it. The
 * medians of the open and of the second transfer, with the frame periods, form the limit for the
 * first image. Every failure returns at once with a message in error.
 */
#include "first_image_bench.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "bench_frames.h"
#include "bench_timing.h"
#include "image_transfer.h"
#include "session_steps.h"

namespace {

constexpr double kFirstImagePeriods = 1.5;
// The first image without user interface, at two frame rates.
const FrameSize kFirstImageSizes[] = {{1280, 960, 30}, {1280, 960, 60}};

}  // namespace

// Without user interface: from MSG_ENABLEDS to the end of the first native
// transfer, against the camera's own open, 1.5 frame periods (the first frame
// comes a period after the camera starts) and a transfer of a frame already
// there, measured a few frames later in the same enabling.
bool BenchFirstImage(DsmSession& session, StandIn& standIn, int runs, Checks& checks, std::string* error) {
    printf("\nthe first image without user interface (ms): MSG_ENABLEDS to the end of the first DAT_IMAGENATIVEXFER,\n"
           "against the camera's own open + %.1f frame periods + a later transfer\n", kFirstImagePeriods);
    printf("%-10s %5s | %8s %8s %8s %8s | %8s = %8s %8s %8s\n", "size", "fps", "cam open", "period", "transfer",
           "limit", "first", "enable", "to info", "transfer");
    for (const FrameSize& size : kFirstImageSizes) {
        if (!standIn.Configure(size)) {
            *error = "the stand-in refused the camera configuration";
            return false;
        }
        // Dropped, so that the first open after a new configuration does not count.
        standIn.OpenMs(session.window());
        std::vector<double> opens, firsts, transfers, enables, infos, firstTransfers;
        std::vector<double> unused;
        for (int run = 0; run < runs; ++run) {
            opens.push_back(standIn.OpenMs(session.window()));
            TW_IMAGEINFO info = {};
            TW_MEMREF handle = nullptr;
            // Starts as a failure: when the enable, the wait or the image info fails, no transfer
            // sets it and the check after the clock readings catches all of these.
            TW_UINT16 rc = TWRC_FAILURE;
            bool enabled = false;
            // Four clock readings split the time without gaps: enable, wait and image info, then
            // transfer add up to the run's first-image time. Nothing else belongs between them, as
            // it would be counted.
            const double enableStart = NowMs();
            enabled = session.Enable(false);
            const double enableEnd = NowMs();
            bool described = false;
            if (enabled && WaitForTransferReady(session, kAnnounceTimeoutMs, error))
                described = ReadImageInfo(session, info, error);
            const double infoEnd = NowMs();
            if (described) rc = session.Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle, {TWRC_XFERDONE});
            const double end = NowMs();
            firsts.push_back(end - enableStart);
            enables.push_back(enableEnd - enableStart);
            infos.push_back(infoEnd - enableEnd);
            firstTransfers.push_back(end - infoEnd);
            // The figures of a failed run are already in the vectors, but the return discards them
            // with the rest.
            if (!enabled || rc != TWRC_XFERDONE) {
                if (error->empty()) *error = session.lastError();
                return false;
            }
            // The application owns the bitmap of a finished native transfer and has to free it;
            // one per run would otherwise pile up and take memory from later runs.
            GlobalFree(static_cast<HGLOBAL>(handle));
            // The first transfer must be ended and the next one announced before the source can
            // deliver a second image.
            if (!EndTransfer(session, error) || !AnnounceAgain(session, error)) return false;
            const int start = standIn.Displayed();
            // Two more displayed frames show that the camera is streaming, so the second transfer
            // does not include the wait for its start.
            if (!session.PumpMessages(kStreamTimeoutMs, [&] { return standIn.Displayed() >= start + 2; })) {
                *error = "the preview shows no frames";
                return false;
            }
            // Cleared because the old handle has just been freed.
            handle = nullptr;
            transfers.push_back(TimeMs(
                [&] { rc = session.Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle, {TWRC_XFERDONE}); }));
            if (rc != TWRC_XFERDONE) {
                *error = session.lastError();
                return false;
            }
            GlobalFree(static_cast<HGLOBAL>(handle));
            if (!EndTransfer(session, error) || !Disable(session, unused, error)) return false;
        }
        const double period = 1000.0 / size.frameRate;
        // With a median open of 100 ms and a transfer of 5 ms, 30 fps gives 100 + 1.5 * 33.33 + 5
        // = 155 ms, and 60 fps gives 130 ms.
        const double limit = Median(opens) + kFirstImagePeriods * period + Median(transfers);
        const std::string name = SizeName(size.width, size.height);
        // The last three columns are medians taken separately, so they need not add up exactly to
        // the median first image.
        printf("%-10s %5d | %8.2f %8.2f %8.2f %8.2f | %8.2f   %8.2f %8.2f %8.2f\n", name.c_str(), size.frameRate,
               Median(opens), period, Median(transfers), limit, Median(firsts), Median(enables), Median(infos),
               Median(firstTransfers));
        checks.Add("first image without UI " + name + " at " + std::to_string(size.frameRate) + " fps", Median(firsts),
                   limit, "ms");
    }
    return true;
}
