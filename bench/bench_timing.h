// Timing and the medians every figure of source_bench is given as.
#pragma once

#include <functional>
#include <vector>

// The performance counter, in milliseconds.
double NowMs();
double TimeMs(const std::function<void()>& work);
double Median(std::vector<double> values);
// The median of the runs' own ratios, each run's figure against the baseline measured beside it.
double MedianRatio(const std::vector<double>& values, const std::vector<double>& baselines);
