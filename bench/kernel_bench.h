// The transfers' pixel kernels measured in this process, as the data source
// runs them, each against a memcpy of the same bytes measured next to it.
#pragma once

#include "bench_checks.h"

// The kernel figures take at least this many runs, whatever the runs asked for.
constexpr int kMinKernelRuns = 5;

// The native transfer's row copy and the memory transfer's reordering (with
// its slower forms) at every frame size and at padded widths, into touched
// and fresh destinations; a check for each of the two kernels.
void BenchKernels(int runs, Checks& checks);
