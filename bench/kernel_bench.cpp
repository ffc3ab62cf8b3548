#include "kernel_bench.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bench_frames.h"
#include "bench_timing.h"
#include "frames/pixel_copy.h"

namespace {

constexpr double kNativeKernelTarget = 1.15;
constexpr double kMemoryKernelTarget = 1.3;

// Runs `kernel` and a memcpy of `bytes` in turn, the order swapped each time
// so that neither finds the other's data in the caches more often; the
// medians of the kernel's time and of its ratio to the memcpy.
struct Paired {
    double copyMs;
    double kernelMs;
    double ratio;
};

// Pages no one has written yet, as an application's new block has them; none where `bytes` is 0.
class FreshBlock {
public:
    explicit FreshBlock(size_t bytes)
        : m_address(bytes != 0 ? static_cast<uint8_t*>(VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE,
                                                                    PAGE_READWRITE))
                               : nullptr) {}
    ~FreshBlock() {
        if (m_address != nullptr) VirtualFree(m_address, 0, MEM_RELEASE);
    }
    FreshBlock(const FreshBlock&) = delete;
    FreshBlock& operator=(const FreshBlock&) = delete;
    uint8_t* data() const { return m_address; }

private:
    uint8_t* m_address;
};

// A touched run of the smallest frame takes a tenth of a millisecond, no
// longer than the machine's own interruptions of a thread, which then decide
// its ratio: a touched run repeats the memcpy, then the kernel, as often as
// the memcpy needs for this long (the two the same number of times). Runs of
// a single call of the largest frames (4 to 7 ms, bound by the memory's
// bandwidth) moved by up to 15 % between one set of nine and the next.
constexpr double kMinTouchedRunMs = 10;

// How many calls in a row a touched run makes, from a few timed memcpys.
int TouchedCalls(size_t bytes, const uint8_t* source, uint8_t* target) {
    std::vector<double> copies;
    for (int i = 0; i < 3; ++i) copies.push_back(TimeMs([&] { memcpy(target, source, bytes); }));
    const double copyMs = Median(copies);
    if (copyMs <= 0) return 1;
    return std::max(1, std::min(1000, static_cast<int>(kMinTouchedRunMs / copyMs + 0.999)));
}

// With `fresh`, the kernel and the memcpy each write a new block every run
// (made before the clock starts), so that both pay the first touch of its pages.
Paired MeasurePaired(int runs, size_t bytes, size_t kernelBytes, bool fresh, const uint8_t* source,
                     uint8_t* copyTarget, uint8_t* kernelTarget, const std::function<void(uint8_t*)>& kernel) {
    const int calls = fresh ? 1 : TouchedCalls(bytes, source, copyTarget);
    std::vector<double> copies, kernels, ratios;
    for (int run = 0; run < runs; ++run) {
        const FreshBlock freshCopy(fresh ? bytes : 0), freshKernel(fresh ? kernelBytes : 0);
        uint8_t* const copyTo = fresh ? freshCopy.data() : copyTarget;
        uint8_t* const kernelTo = fresh ? freshKernel.data() : kernelTarget;
        if (copyTo == nullptr || kernelTo == nullptr) break;
        const auto copyCalls = [&] {
            for (int call = 0; call < calls; ++call) {
                memcpy(copyTo, source, bytes);
                // Each copy is made: none may be dropped as overwritten by the next.
                __asm__ volatile("" : : "r"(copyTo) : "memory");
            }
        };
        const auto kernelCalls = [&] {
            for (int call = 0; call < calls; ++call) kernel(kernelTo);
        };
        double copy = 0, own = 0;
        if (run % 2 == 0) {
            copy = TimeMs(copyCalls);
            own = TimeMs(kernelCalls);
        } else {
            own = TimeMs(kernelCalls);
            copy = TimeMs(copyCalls);
        }
        copies.push_back(copy / calls);
        kernels.push_back(own / calls);
        ratios.push_back(own / copy);
    }
    if (copies.empty()) return {0, 0, 0};
    return {Median(copies), Median(kernels), Median(ratios)};
}

// Three bytes a pixel: these widths leave two bytes of padding at each bitmap row's end.
const FrameSize kPaddedSizes[] = {{1278, 960, 0}, {2590, 1944, 0}, {5470, 3648, 0}};

}  // namespace

void BenchKernels(int runs, Checks& checks) {
    runs = std::max(runs, kMinKernelRuns);
    printf("\npixel kernels in this process, as the data source runs them (ratios to a memcpy of the image bytes;\n"
           "touched: destinations written before, fresh: new blocks whose pages the copy touches first)\n");
    printf("%-10s %-7s %10s %10s | %12s %6s | %14s %6s | %14s %6s | %14s %6s\n", "size", "dest", "bytes",
           "memcpy ms", "native rows", "x", "memory reorder", "x", "SSSE3 form", "x", "without SSE2", "x");
    std::vector<FrameSize> sizes(std::begin(kSizes), std::end(kSizes));
    sizes.insert(sizes.end(), std::begin(kPaddedSizes), std::end(kPaddedSizes));
    for (const FrameSize& size : sizes) {
        const bool padded = DibStride(size.width) != 3 * static_cast<size_t>(size.width);
        const size_t bytes = 3 * static_cast<size_t>(size.width) * size.height;
        const size_t bitmapBytes = DibStride(size.width) * size.height;
        const std::vector<uint8_t> frame = TouchedBlock(bytes, 7);
        // Each kernel and its memcpy write the same touched destination: two
        // blocks of the same size can sit on memory of different speeds.
        std::vector<uint8_t> bitmap = TouchedBlock(bitmapBytes, 2);
        std::vector<uint8_t> memory = TouchedBlock(bytes, 3);
        const std::string name = SizeName(size.width, size.height);
        for (const bool fresh : {false, true}) {
            const Paired native = MeasurePaired(runs, bytes, bitmapBytes, fresh, frame.data(), bitmap.data(),
                                                bitmap.data(), [&](uint8_t* to) {
                CopyFrameRows(frame.data(), size.width, size.height, to, DibStride(size.width));
            });
            const char* dest = fresh ? "fresh" : "touched";
            checks.Add(std::string("native transfer pixel copy ") + dest + " " + name, native.ratio,
                       kNativeKernelTarget, "x memcpy");
            if (padded) {
                printf("%-10s %-7s %10zu %10.2f | %12.2f %6.2f |\n", name.c_str(), dest, bytes, native.copyMs,
                       native.kernelMs, native.ratio);
                continue;
            }
            const Paired reorder = MeasurePaired(runs, bytes, bytes, fresh, frame.data(), memory.data(),
                                                 memory.data(), [&](uint8_t* to) {
                CopyFrameTopDownRgb(frame.data(), size.width, size.height, to, 3 * size_t(size.width));
            });
            // What a processor without the byte permutes gets (the same stores as the chosen form), and one
            // without SSE2.
            Paired ssse3{0, 0, 0}, scalar{0, 0, 0};
            if (!fresh) {
                const PixelStores stores = StoresForDestination(bytes);
                ssse3 = MeasurePaired(runs, bytes, bytes, false, frame.data(), memory.data(), memory.data(),
                                      [&](uint8_t* to) {
                    CopyFrameTopDownRgbAs(ReorderForm::Ssse3, stores, frame.data(), size.width, size.height, to,
                                          3 * size_t(size.width));
                });
                scalar = MeasurePaired(runs, bytes, bytes, false, frame.data(), memory.data(), memory.data(),
                                       [&](uint8_t* to) {
                    CopyFrameTopDownRgbScalar(frame.data(), size.width, size.height, to, 3 * size_t(size.width));
                });
            }
            printf("%-10s %-7s %10zu %10.2f | %12.2f %6.2f | %14.2f %6.2f | %14.2f %6.2f | %14.2f %6.2f\n",
                   name.c_str(), dest, bytes, native.copyMs, native.kernelMs, native.ratio, reorder.kernelMs,
                   reorder.ratio, ssse3.kernelMs, ssse3.ratio, scalar.kernelMs, scalar.ratio);
            checks.Add(std::string("memory transfer copy and reordering ") + dest + " " + name, reorder.ratio,
                       kMemoryKernelTarget, "x memcpy");
        }
    }
}
