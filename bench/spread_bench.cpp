/*
 * Measures how much a frame copy gains from more threads. For each frame size and thread count it
 * times allocating a global block and filling it through the copy workers, next to the same
 * allocation with a plain memcpy. The two alternate in order from run to run, and each run adds
 * one time to both lists, which keeps them paired for the ratio.
 */
#include "spread_bench.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_frames.h"
#include "bench_timing.h"
#include "frames/copy_workers.h"
#include "frames/fill_frame.h"
#include "kernel_bench.h"

namespace {

const int kSpreadThreads[] = {1, 2, 4, 8};

}  // namespace

void BenchSpread(int runs) {
    runs = std::max(runs, kMinKernelRuns);
    printf("\nthe native transfer's copy into a new global block over 1, 2, 4 and 8 threads (ms, and the median of\n"
           "each run's ratio to GlobalAlloc plus a one-thread memcpy of the image bytes)\n");
    printf("%-10s %12s", "size", "alloc+cp");
    for (const int threads : kSpreadThreads) printf(" | %2d thr %6s", threads, "x");
    printf("\n");
    for (const FrameSize& size : kSizes) {
        const size_t stride = DibStride(size.width);
        // The frame is packed at 3 bytes a pixel, while the block has rows of DibStride bytes. For
        // 1280 x 960 the frame is 3 * 1280 * 960 = 3686400 bytes.
        const size_t bytes = 3 * static_cast<size_t>(size.width) * size.height;
        const size_t blockBytes = stride * size.height;
        const std::vector<uint8_t> frame = TouchedBlock(bytes, 9);
        const std::string name = SizeName(size.width, size.height);
        printf("%-10s", name.c_str());
        std::vector<double> baseAll;
        bool first = true;
        for (const int threads : kSpreadThreads) {
            // The workers belong to this pass of the loop and are gone before the next thread
            // count is measured.
            CopyWorkers workers(threads);
            // The workers start when the camera opens, well before a transfer,
            // and the capture loop wakes each once as it starts.
            Sleep(100);
            workers.WarmUp();
            std::vector<double> base, spread;
            for (int run = 0; run < runs; ++run) {
                const auto baseline = [&] {
                    base.push_back(TimeMs([&] {
                        // The allocation is inside the clock on both sides, because the first
                        // writes to new memory cost time of their own.
                        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, blockBytes);
                        if (void* to = GlobalLock(block)) memcpy(to, frame.data(), bytes);
                        GlobalUnlock(block);
                        GlobalFree(block);
                    }));
                };
                // Even runs take the baseline first and odd runs last, so neither side always
                // finds the caches as the other left them.
                if (run % 2 == 0) baseline();
                spread.push_back(TimeMs([&] {
                    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, blockBytes);
                    if (auto* to = static_cast<uint8_t*>(GlobalLock(block))) {
                        const FrameDest dest{to, blockBytes, stride, FrameOrder::BottomUpBgr, size.width, size.height};
                        WriteFrame(frame.data(), size.width, size.height, dest, &workers);
                    }
                    GlobalUnlock(block);
                    GlobalFree(block);
                }));
                if (run % 2 != 0) baseline();
            }
            // The baseline column shows the times taken beside the first thread count only; each
            // ratio uses the baseline of its own thread count.
            if (first) printf(" %12.2f", Median(base));
            first = false;
            const double ratio = MedianRatio(spread, base);
            printf(" | %6.2f %6.2f", Median(spread), ratio);
        }
        printf("\n");
    }
}
