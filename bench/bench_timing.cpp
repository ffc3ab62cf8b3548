/*
 * Times work with the performance counter and reduces the runs' figures to medians, which a single
 * disturbed run hardly moves.
 */
#include "bench_timing.h"

#include <windows.h>

#include <algorithm>

double NowMs() {
    // Queried once, at the first call, since the frequency is fixed while the system runs.
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / frequency;
}

double TimeMs(const std::function<void()>& work) {
    const double start = NowMs();
    work();
    return NowMs() - start;
}

// Takes a copy because it sorts; the caller's run order survives, which MedianRatio needs for its
// pairing.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double MedianRatio(const std::vector<double>& values, const std::vector<double>& baselines) {
    std::vector<double> ratios;
    for (size_t i = 0; i < values.size() && i < baselines.size(); ++i) ratios.push_back(values[i] / baselines[i]);
    return Median(ratios);
}
