// The transfers' pixel kernels against a memcpy of the same bytes, for the
// frame sizes of the cameras the source is made for. Each benchmark runs its
// kernel and a memcpy in turn (the order swapped every iteration, so that
// neither finds the other's data in the caches more often) and reports its
// time and the ratio of the two as "x_memcpy". After the runs a table gives
// the medians over the repetitions and one PASS or FAIL line per target.
//
// Without --benchmark_repetitions it repeats every benchmark 5 times and
// reports the aggregates only; without --benchmark_min_time each repetition
// runs for 0.2 s of kernel time. The exit status does not depend on the targets.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "preview/pixel_copy.h"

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

// The kernel into a destination of `stride`-byte rows, paired with a memcpy of the image bytes.
void Paired(benchmark::State& state, Kernel kernel, bool bitmapRows) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const size_t bytes = 3 * static_cast<size_t>(width) * height;
    const size_t stride = bitmapRows ? DibStride(width) : 3 * static_cast<size_t>(width);
    const std::vector<uint8_t> frame = Touched(bytes, 7);
    std::vector<uint8_t> copy = Touched(bytes, 1);
    std::vector<uint8_t> out = Touched(stride * height, 2);
    double copySeconds = 0;
    double kernelSeconds = 0;
    bool copyFirst = true;
    for (auto _ : state) {
        const auto runCopy = [&] {
            const auto start = std::chrono::steady_clock::now();
            memcpy(copy.data(), frame.data(), bytes);
            benchmark::ClobberMemory();
            copySeconds += Seconds(start, std::chrono::steady_clock::now());
        };
        const auto start = std::chrono::steady_clock::now();
        if (copyFirst) runCopy();
        const auto kernelStart = std::chrono::steady_clock::now();
        kernel(frame.data(), width, height, out.data(), stride);
        benchmark::ClobberMemory();
        const auto kernelEnd = std::chrono::steady_clock::now();
        if (!copyFirst) runCopy();
        (void)start;
        const double seconds = Seconds(kernelStart, kernelEnd);
        kernelSeconds += seconds;
        state.SetIterationTime(seconds);
        copyFirst = !copyFirst;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["memcpy_ms"] = copySeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["x_memcpy"] = kernelSeconds / copySeconds;
}

void NativeRows(benchmark::State& state) { Paired(state, CopyFrameRows, true); }
void MemoryReorder(benchmark::State& state) { Paired(state, CopyFrameTopDownRgb, false); }
void MemoryReorderScalar(benchmark::State& state) { Paired(state, CopyFrameTopDownRgbScalar, false); }
void MemoryReorderBytewise(benchmark::State& state) { Paired(state, CopyFrameTopDownRgbBytewise, false); }

void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Args({1280, 960})->Args({2592, 1944})->Args({5472, 3648});
    benchmark->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(NativeRows)->Apply(Sizes);
BENCHMARK(MemoryReorder)->Apply(Sizes);
BENCHMARK(MemoryReorderScalar)->Apply(Sizes);
BENCHMARK(MemoryReorderBytewise)->Apply(Sizes);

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
            Figure& figure = figures[run.run_name.args][run.run_name.function_name];
            figure.ms = run.GetAdjustedRealTime();
            figure.ratio = run.counters.at("x_memcpy").value;
            figure.copyMs = run.counters.at("memcpy_ms").value;
        }
    }
    // By size ("1280/960"), then by kernel.
    std::map<std::string, std::map<std::string, Figure>> figures;
};

std::string SizeName(std::string args) {
    const size_t slash = args.find('/');
    if (slash != std::string::npos) args[slash] = 'x';
    return args;
}

void PrintTable(const TableReporter& reporter) {
    printf("\npixel kernels against a memcpy of the image bytes (medians; ms and x memcpy)\n");
    printf("%-10s %9s | %10s %6s | %10s %6s | %10s %6s | %10s %6s\n", "size", "memcpy", "native", "x", "memory",
           "x", "no SSE2", "x", "bytewise", "x");
    std::vector<std::string> checks;
    for (const auto& [args, kernels] : reporter.figures) {
        const auto figure = [&](const char* name) {
            const auto found = kernels.find(name);
            return found != kernels.end() ? found->second : Figure{};
        };
        const Figure native = figure("NativeRows"), memory = figure("MemoryReorder");
        const Figure scalar = figure("MemoryReorderScalar"), bytewise = figure("MemoryReorderBytewise");
        const std::string size = SizeName(args);
        printf("%-10s %9.2f | %10.2f %6.2f | %10.2f %6.2f | %10.2f %6.2f | %10.2f %6.2f\n", size.c_str(),
               memory.copyMs, native.ms, native.ratio, memory.ms, memory.ratio, scalar.ms, scalar.ratio, bytewise.ms,
               bytewise.ratio);
        char line[160];
        snprintf(line, sizeof line, "%s  native transfer pixel copy %-10s %5.2f x memcpy <= %.2f",
                 native.ratio <= kNativeTarget ? "PASS" : "FAIL", size.c_str(), native.ratio, kNativeTarget);
        checks.push_back(line);
        snprintf(line, sizeof line, "%s  memory transfer copy and reordering %-10s %5.2f x memcpy <= %.2f",
                 memory.ratio <= kMemoryTarget ? "PASS" : "FAIL", size.c_str(), memory.ratio, kMemoryTarget);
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
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintTable(reporter);
    return 0;
}
