// A whole session as an application has it through the Working Group's
// manager: open the source, enable without the user interface, one native
// image, disable, close. Against what the camera itself costs in the same
// run: its open and close called directly, 1.5 frame periods for the first
// frame, the transfer of a frame already there, and 10 ms for the rest.
//
// usage: session_bench TWAINDSM.dll RUNS   (exit 0 when every step could be measured)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_checks.h"
#include "bench_frames.h"
#include "bench_timing.h"
#include "dsm_session.h"
#include "image_transfer.h"
#include "session_steps.h"
#include "stand_in.h"

namespace {

constexpr double kFirstFramePeriods = 1.5;
constexpr double kSessionOverheadMs = 10;
constexpr FrameSize kSessionSize = {1280, 960, 30};

// The steps of one session in milliseconds. Whole adds up the timed steps only, so what runs
// between them, such as the wait for late close requests in Disable, is not part of a session's
// time.
struct SessionTimes {
    double open = 0, enable = 0, toImage = 0, transfer = 0, disable = 0, close = 0;
    double Whole() const { return open + enable + toImage + transfer + disable + close; }
};

// Gives the session's last error only where no step has written a message of its own, so the more
// exact text survives. It returns false in either case, which lets callers return it directly.
bool Fail(DsmSession& session, std::string* error) {
    if (error->empty()) *error = session.lastError();
    return false;
}

// One session, each step timed.
bool TimedSession(DsmSession& session, const TW_IDENTITY& source, SessionTimes& times, std::string* error) {
    TW_IMAGEINFO info = {};
    bool ok = false;
    // The lambdas hand their result out through ok, because TimeMs returns the time. Each step is
    // checked before the next begins, since each needs the state the one before it left.
    times.open = TimeMs([&] { ok = session.OpenSource(source); });
    if (!ok) return Fail(session, error);
    times.enable = TimeMs([&] { ok = session.Enable(false); });
    if (!ok) return Fail(session, error);
    // The time to the image runs until the image information is answered, so it holds the wait for
    // the first frame. If the announcement does not come, the && skips the question.
    times.toImage = TimeMs([&] { ok = WaitForTransferReady(session, kAnnounceTimeoutMs, error) &&
                                      ReadImageInfo(session, info, error); });
    if (!ok) return Fail(session, error);
    times.transfer = TimeMs([&] { ok = NativeImage(session, 0, error); });
    // NativeImage has already written the error, so Fail is not needed here.
    if (!ok) return false;
    std::vector<double> disables;
    if (!Disable(session, disables, error)) return false;
    // Disable appends its time to a vector; the last entry is the one just taken.
    times.disable = disables.back();
    times.close = TimeMs([&] { ok = session.CloseSource(); });
    return ok || Fail(session, error);
}

// The transfer alone: a session that lets a few frames come before it asks.
bool TransferOfAFrameThere(DsmSession& session, const TW_IDENTITY& source, StandIn& standIn, double& ms,
                           std::string* error) {
    TW_IMAGEINFO info = {};
    if (!session.OpenSource(source) || !session.Enable(false)) return Fail(session, error);
    // Two more painted frames after the announcement mean that the transfer timed below need not
    // wait for the camera. What it costs is then the copy and the end of the transfer alone.
    if (!WaitForTransferReady(session, kAnnounceTimeoutMs, error) || !WaitForFrames(session, &standIn, 2, error) ||
        !ReadImageInfo(session, info, error))
        return Fail(session, error);
    bool ok = false;
    ms = TimeMs([&] { ok = NativeImage(session, 0, error); });
    std::vector<double> unused;
    return ok && Disable(session, unused, error) && (session.CloseSource() || Fail(session, error));
}

// Opens the manager once and keeps it for all runs, so loading it is in no figure. Each session
// inside a run opens and closes the source again, and must leave it closed for the next
// measurement.
bool Bench(const std::string& manager, int runs, std::string* error) {
    DsmSession session;
    ManagerChoice choice;
    choice.kind = ManagerKind::Twaindsm;
    choice.path = manager;
    TW_IDENTITY source = {};
    if (!session.Load(error, choice)) return false;
    if (!session.OpenManager() || !session.FindSource("", source)) return Fail(session, error);
    // The first opening binds the camera library, which then stays for the process.
    if (!session.OpenSource(source) || !session.CloseSource()) return Fail(session, error);
    // StandIn::Load looks for a library already in the process, so it can only succeed after the
    // source has been opened once.
    StandIn standIn;
    if (!standIn.Load() || !standIn.Configure(kSessionSize)) {
        *error = "the source's camera library is not the stand-in";
        return false;
    }
    // One full session whose times are dropped, so that costs paid only the first time stay out of
    // the medians.
    SessionTimes warm;
    if (!TimedSession(session, source, warm, error)) return false;
    std::vector<double> opens, closes, transfers, wholes;
    std::vector<SessionTimes> sessions;
    for (int run = 0; run < runs; ++run) {
        // The camera is opened directly while the source is closed, so the two do not hold it at
        // once. Taking camera, transfer and session in the same run lets a slow spell of the
        // machine weigh on both sides of the comparison.
        const CameraCosts costs = standIn.Measure(session.window());
        if (costs.openMs < 0) {
            *error = "the camera did not open on its own";
            return false;
        }
        opens.push_back(costs.openMs);
        closes.push_back(costs.closeMs);
        double transfer = 0;
        if (!TransferOfAFrameThere(session, source, standIn, transfer, error)) return false;
        transfers.push_back(transfer);
        SessionTimes times;
        if (!TimedSession(session, source, times, error)) return false;
        sessions.push_back(times);
        wholes.push_back(times.Whole());
    }
    // Takes a pointer to a member, so one lambda serves every step. The step medians need not add
    // up to the median session: steps of (1, 9), (2, 2) and (9, 1) ms have medians 2 and 2, but
    // the sessions 10, 4 and 10 have median 10.
    auto median = [&](double SessionTimes::*step) {
        std::vector<double> values;
        for (const SessionTimes& times : sessions) values.push_back(times.*step);
        return Median(values);
    };
    const double period = 1000.0 / kSessionSize.frameRate;
    // At 30 fps the frame share is 1.5 * 33.33 = 50 ms. With medians of 20 ms to open, 5 to close
    // and 4 to transfer, the limit is 20 + 5 + 50 + 4 + 10 = 89 ms.
    const double limit = Median(opens) + Median(closes) + kFirstFramePeriods * period + Median(transfers) +
                         kSessionOverheadMs;
    const int bits = static_cast<int>(sizeof(void*) * 8);
    printf("a whole session through TWAINDSM, %d-bit, %s at %d fps, median of %d (ms): open the source, enable "
           "without\nthe user interface, one native image, disable, close; against the camera's own open and close "
           "+ %.1f\nframe periods + the transfer of a frame already there + %.0f ms\n",
           bits, SizeName(kSessionSize.width, kSessionSize.height).c_str(), kSessionSize.frameRate, runs,
           kFirstFramePeriods, kSessionOverheadMs);
    printf("%8s %8s %8s %8s %8s | %8s = %8s %8s %8s %8s %8s %8s\n", "cam open", "close", "period", "transfer", "limit",
           "session", "open ds", "enable", "to info", "transfer", "disable", "close ds");
    printf("%8.2f %8.2f %8.2f %8.2f %8.2f | %8.2f   %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f\n", Median(opens),
           Median(closes), period, Median(transfers), limit, Median(wholes), median(&SessionTimes::open),
           median(&SessionTimes::enable), median(&SessionTimes::toImage), median(&SessionTimes::transfer),
           median(&SessionTimes::disable), median(&SessionTimes::close));
    Checks checks;
    checks.Add("whole session through TWAINDSM, " + std::to_string(bits) + "-bit", Median(wholes), limit, "ms");
    checks.Print();
    // A missed limit shows in the printed check only; the bench still counts as done.
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong number of arguments gives 0 runs, and so does text without a leading number, so the
    // one range check below refuses them all.
    const int runs = argc == 3 ? atoi(argv[2]) : 0;
    if (runs < 1 || runs > 1000) {
        fputs("usage: session_bench TWAINDSM.dll RUNS   (RUNS from 1 to 1000)\n", stderr);
        return 2;
    }
    // Unbuffered output keeps the lines already printed if the process ends abruptly, and keeps
    // them in order with stderr.
    setvbuf(stdout, nullptr, _IONBF, 0);
    std::string error;
    if (!Bench(argv[1], runs, &error)) {
        fprintf(stderr, "session_bench: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
