/*
 * Runs the whole benchmark from the command line. The pixel kernels and the spread copy come
 * first, since they need no source; then the manager is loaded, the source opened and the
 * transfers measured through it. A failure once the source is involved ends the run before the
 * collected checks are printed.
 */
#include "source_bench.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_checks.h"
#include "bench_machine.h"
#include "capabilities.h"
#include "dsm_session.h"
#include "first_image_bench.h"
#include "kernel_bench.h"
#include "spread_bench.h"
#include "stand_in.h"
#include "transfer_bench.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The whole text must be a number: "20x" stops at the x and is refused, as is text without digits.
// The range is checked on the long before it is narrowed, so a huge value cannot wrap into a valid
// one.
bool ParseRuns(const char* text, int& runs) {
    char* end = nullptr;
    const long value = strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 1000) return false;
    runs = static_cast<int>(value);
    return true;
}

}  // namespace

int BenchMain(int argc, char** argv) {
    int runs = 0;
    std::string source;
    if (argc < 2 || !ParseRuns(argv[1], runs)) {
        fputs("usage: source_bench N [--source NAME]   (N runs per figure, 1 to 1000)\n", stderr);
        return kExitUsage;
    }
    for (int i = 2; i < argc; ++i) {
        // A --source without a name after it falls through to the error below.
        if (strcmp(argv[i], "--source") == 0 && i + 1 < argc) {
            source = argv[++i];
        } else {
            fprintf(stderr, "source_bench: unexpected argument %s\n", argv[i]);
            return kExitUsage;
        }
    }
    setvbuf(stdout, nullptr, _IONBF, 0);
    PrintMachine(runs);
    Checks checks;
    BenchKernels(runs, checks);
    BenchSpread(runs);

    DsmSession session;
    std::string error;
    TW_IDENTITY found = {};
    if (!session.Load(&error)) {
        fprintf(stderr, "source_bench: loading the Data Source Manager: %s\n", error.c_str());
        return kExitFailure;
    }
    if (!session.OpenManager() || !session.FindSource(source, found) || !session.OpenSource(found)) {
        fprintf(stderr, "source_bench: opening the source: %s\n", session.lastError().c_str());
        return kExitFailure;
    }
    StandIn standIn;
    // A null pointer tells the benches that the camera library cannot be steered: the transfers
    // are then measured at one size only, and the first image is left out.
    StandIn* steered = standIn.Load() ? &standIn : nullptr;
    if (!SetOneValue(session, CAP_XFERCOUNT, TWTY_INT16, 1)) printf("(CAP_XFERCOUNT not set)\n");

    if (!BenchTransfers(session, steered, runs, checks, &error)) {
        fprintf(stderr, "source_bench: %s\n", error.c_str());
        return kExitFailure;
    }
    if (steered != nullptr && !BenchFirstImage(session, *steered, runs, checks, &error)) {
        fprintf(stderr, "source_bench: bench of the first image: %s\n", error.c_str());
        return kExitFailure;
    }
    checks.Print();
    return kExitOk;
}

int main(int argc, char** argv) { return BenchMain(argc, argv); }
