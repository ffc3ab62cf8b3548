// The transfers' pixel kernels against a memcpy of the same bytes, for the
// frame sizes of the cameras the source is made for and for widths whose
// bitmap rows carry padding. Each benchmark runs its kernel and a memcpy in
// turn (the order swapped every iteration, so that neither finds the other's
// data in the caches more often), into destinations written before or into
// fresh ones whose pages the copy touches first (both new each iteration),
// and reports its time and the ratio of the two as "x_memcpy". After the runs
// a table gives the medians over the repetitions and one PASS or FAIL line
// per target.
//
// Without --benchmark_repetitions it repeats every benchmark 5 times and
// reports the aggregates only; without --benchmark_min_time each repetition
// runs for 0.2 s of kernel time. The exit status does not depend on the targets.
#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "frames/cache_size.h"
#include "frames/pixel_copy.h"

namespace {

constexpr double kNativeTarget = 1.15;
constexpr double kMemoryTarget = 1.3;

// The memory transfer's kernel as it was first written, a byte at a time, for the record.
void CopyFrameTopDownRgbBytewise(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride) {
    const size_t rowBytes = 3 * static_cast<size_t>(width);
    for (int row = 0; row < height; ++row) {
        const uint8_t* s = frame + (static_cast<size_t>(height) - 1 - row) * rowBytes;
        uint8_t* d = dst + row * dstStride;
        for (int x = 0; x < width; ++x, s += 3, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
}

size_t DibStride(int width) { return ((static_cast<size_t>(width) * 24 + 31) / 32) * 4; }

std::vector<uint8_t> Touched(size_t bytes, uint8_t seed) {
    std::vector<uint8_t> block(bytes);
    for (size_t i = 0; i < bytes; ++i) block[i] = static_cast<uint8_t>(i * 131 + seed);
    return block;
}

double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

using Kernel = void (*)(const uint8_t*, int, int, uint8_t*, size_t);

void CopyFrameTopDownRgbCached(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride) {
    CopyFrameTopDownRgbWith(PixelStores::Cached, frame, width, height, dst, dstStride);
}
void CopyFrameTopDownRgbStreaming(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride) {
    CopyFrameTopDownRgbWith(PixelStores::Streaming, frame, width, height, dst, dstStride);
}
// A form with the stores the chosen one would take, as on a processor that lacks the faster forms.
template <ReorderForm kForm>
void CopyFrameTopDownRgbAsChosen(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride) {
    CopyFrameTopDownRgbAs(kForm, StoresForDestination(dstStride * static_cast<size_t>(height)), frame, width, height,
                          dst, dstStride);
}
void CopyFrameRowsCached(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride) {
    CopyFrameRowsWith(PixelStores::Cached, frame, width, height, dst, dstStride);
}
void CopyFrameRowsStreaming(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride) {
    CopyFrameRowsWith(PixelStores::Streaming, frame, width, height, dst, dstStride);
}

// Pages no one has written yet, as an application's new block has them.
class FreshBlock {
public:
    explicit FreshBlock(size_t bytes) : m_bytes(bytes) {
        void* address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        m_address = address == MAP_FAILED ? nullptr : static_cast<uint8_t*>(address);
    }
    ~FreshBlock() {
        if (m_address != nullptr) munmap(m_address, m_bytes);
    }
    FreshBlock(const FreshBlock&) = delete;
    FreshBlock& operator=(const FreshBlock&) = delete;
    uint8_t* data() const { return m_address; }

private:
    size_t m_bytes;
    uint8_t* m_address;
};

// The kernel into a destination of `stride`-byte rows, paired with a memcpy of the image bytes.
void Paired(benchmark::State& state, Kernel kernel, bool bitmapRows, bool fresh, int width, int height) {
    const size_t bytes = 3 * static_cast<size_t>(width) * height;
    const size_t stride = bitmapRows ? DibStride(width) : 3 * static_cast<size_t>(width);
    const std::vector<uint8_t> frame = Touched(bytes, 7);
    std::vector<uint8_t> copy = Touched(bytes, 1);
    std::vector<uint8_t> out = Touched(stride * height, 2);
    double copySeconds = 0;
    double kernelSeconds = 0;
    bool copyFirst = true;
    for (auto _ : state) {
        state.PauseTiming();
        FreshBlock freshCopy(fresh ? bytes : 0), freshOut(fresh ? stride * height : 0);
        uint8_t* const copyTarget = fresh ? freshCopy.data() : copy.data();
        uint8_t* const target = fresh ? freshOut.data() : out.data();
        state.ResumeTiming();
        if (copyTarget == nullptr || target == nullptr) {
            state.SkipWithError("no memory for a fresh destination");
            break;
        }
        const auto runCopy = [&] {
            const auto start = std::chrono::steady_clock::now();
            memcpy(copyTarget, frame.data(), bytes);
            benchmark::ClobberMemory();
            copySeconds += Seconds(start, std::chrono::steady_clock::now());
        };
        if (copyFirst) runCopy();
        const auto kernelStart = std::chrono::steady_clock::now();
        kernel(frame.data(), width, height, target, stride);
        benchmark::ClobberMemory();
        const auto kernelEnd = std::chrono::steady_clock::now();
        if (!copyFirst) runCopy();
        const double seconds = Seconds(kernelStart, kernelEnd);
        kernelSeconds += seconds;
        state.SetIterationTime(seconds);
        copyFirst = !copyFirst;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["memcpy_ms"] = copySeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["x_memcpy"] = kernelSeconds / copySeconds;
}

struct KernelSpec {
    const char* name;
    Kernel kernel;
    bool bitmapRows;
    bool checked;       // a target holds for it
    bool freshToo;      // measured into fresh destinations as well
    bool paddedWidths;  // measured at widths with row padding as well
};

const KernelSpec kKernels[] = {
    {"native", CopyFrameRows, true, true, true, true},
    {"native_cached", CopyFrameRowsCached, true, false, false, true},
    {"native_streaming", CopyFrameRowsStreaming, true, false, false, true},
    {"memory", CopyFrameTopDownRgb, false, true, true, false},
    {"memory_cached", CopyFrameTopDownRgbCached, false, false, true, false},
    {"memory_streaming", CopyFrameTopDownRgbStreaming, false, false, true, false},
    {"memory_ssse3", CopyFrameTopDownRgbAsChosen<ReorderForm::Ssse3>, false, false, false, false},
    {"memory_sse2", CopyFrameTopDownRgbAsChosen<ReorderForm::Sse2>, false, false, false, false},
    {"memory_no_sse2", CopyFrameTopDownRgbScalar, false, false, false, false},
    {"memory_bytewise", CopyFrameTopDownRgbBytewise, false, false, false, false},
};

struct Size {
    int width;
    int height;
};
const Size kSizes[] = {{1280, 960}, {2592, 1944}, {5472, 3648}};
// Three bytes a pixel: these widths leave two bytes of padding at each bitmap row's end.
const Size kPaddedSizes[] = {{1278, 960}, {2590, 1944}, {5470, 3648}};

std::string SizeName(Size size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

// Names "kernel/destination/size", in the table's order.
std::vector<std::string> RegisterAll() {
    std::vector<std::string> names;
    for (const KernelSpec& spec : kKernels) {
        for (const bool fresh : {false, true}) {
            if (fresh && !spec.freshToo) continue;
            std::vector<Size> sizes(std::begin(kSizes), std::end(kSizes));
            if (spec.paddedWidths) sizes.insert(sizes.end(), std::begin(kPaddedSizes), std::end(kPaddedSizes));
            for (const Size size : sizes) {
                const std::string name = std::string(spec.name) + (fresh ? "/fresh/" : "/touched/") + SizeName(size);
                benchmark::RegisterBenchmark(name.c_str(), [spec, fresh, size](benchmark::State& state) {
                    Paired(state, spec.kernel, spec.bitmapRows, fresh, size.width, size.height);
                })->UseManualTime()->Unit(benchmark::kMillisecond);
                names.push_back(name);
            }
        }
    }
    return names;
}

struct Figure {
    double ms = 0;
    double ratio = 0;
    double copyMs = 0;
};

// The console output as usual, keeping the medians (or the single runs) for the table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    TableReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single) continue;
            Figure& figure = figures[run.run_name.function_name];
            figure.ms = run.GetAdjustedRealTime();
            figure.ratio = run.counters.at("x_memcpy").value;
            figure.copyMs = run.counters.at("memcpy_ms").value;
        }
    }
    // By benchmark name.
    std::map<std::string, Figure> figures;
};

bool Checked(const std::string& name) {
    const std::string kernel = name.substr(0, name.find('/'));
    for (const KernelSpec& spec : kKernels)
        if (kernel == spec.name) return spec.checked;
    return false;
}

void PrintTable(const TableReporter& reporter, const std::vector<std::string>& names) {
    const size_t cache = LargestDataCacheBytes();
    printf("\npixel kernels against a memcpy of the image bytes (medians; ms and x memcpy)\n");
    printf("largest data cache %.1f MiB: streaming stores from %.1f MiB of destination\n", cache / 1048576.0,
           [] {
               size_t low = 1, high = size_t(1) << 40;
               while (low < high) {
                   const size_t middle = low + (high - low) / 2;
                   if (StoresForDestination(middle) == PixelStores::Streaming)
                       high = middle;
                   else
                       low = middle + 1;
               }
               return low / 1048576.0;
           }());
    printf("%-40s %10s %10s %7s\n", "kernel/destination/size", "ms", "memcpy ms", "x");
    std::vector<std::string> checks;
    for (const std::string& name : names) {
        const auto found = reporter.figures.find(name);
        if (found == reporter.figures.end()) continue;
        const Figure& figure = found->second;
        printf("%-40s %10.2f %10.2f %7.2f\n", name.c_str(), figure.ms, figure.copyMs, figure.ratio);
        if (!Checked(name)) continue;
        const bool native = name.compare(0, 7, "native/") == 0;
        const double target = native ? kNativeTarget : kMemoryTarget;
        char line[200];
        snprintf(line, sizeof line, "%s  %s %-30s %5.2f x memcpy <= %.2f", figure.ratio <= target ? "PASS" : "FAIL",
                 native ? "native transfer pixel copy" : "memory transfer copy and reordering", name.c_str(),
                 figure.ratio, target);
        checks.push_back(line);
    }
    printf("\nchecks\n");
    for (const std::string& check : checks) printf("%s\n", check.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false, minTimeGiven = false;
    for (int i = 1; i < argc; ++i) {
        repetitionsGiven |= strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
        minTimeGiven |= strncmp(argv[i], "--benchmark_min_time", 20) == 0;
    }
    static char repetitions[] = "--benchmark_repetitions=5";
    static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    static char minTime[] = "--benchmark_min_time=0.2";
    if (!repetitionsGiven) {
        args.push_back(repetitions);
        args.push_back(aggregatesOnly);
    }
    if (!minTimeGiven) args.push_back(minTime);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
    const std::vector<std::string> names = RegisterAll();
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintTable(reporter, names);
    return 0;
}
