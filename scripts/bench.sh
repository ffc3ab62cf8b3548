#!/bin/sh
# The performance figures of docs/performance.md, measured on this machine:
#   1. the transfers' pixel kernels against memcpy (Google Benchmark, a host
#      build of its own: Release -O2, no sanitizers, build/bench-host);
#   2. source_bench: the kernels as the 32-bit data source runs them, the
#      whole transfers, enabling and disabling, through wine's own Data Source
#      Manager with the camera library stand-in (build/bench-win32);
#   3. the capture loop streaming 1280 x 960 at 60 fps and 2592 x 1944 at
#      30 fps for 30 s each (the capture rate test's long form);
#   4. the main job (scripts/main-job.sh, build/win32) with its build and
#      prefix present: one run to bring both up to date, then RUNS timed runs;
#   5. what being installed costs an application that only opens and closes
#      the Working Group's manager, 32-bit and 64-bit (build/bench-win64 for
#      the latter), installed and not installed in alternating runs.
# Each part ends with PASS or FAIL lines against the targets; the script's
# exit status says only whether everything could be measured.
#
# usage: sh scripts/bench.sh [RUNS]   (repetitions per figure, default 9, at least 5 for the targets)
set -eu
cd "$(dirname "$0")/.."
runs="${1:-9}"
case "$runs" in ''|*[!0-9]*) echo "usage: sh scripts/bench.sh [RUNS]" >&2; exit 2 ;; esac
[ "$runs" -ge 1 ] && [ "$runs" -le 100 ] || { echo "bench: RUNS from 1 to 100" >&2; exit 2; }

sh scripts/install-deps.sh
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
host=build/bench-host
win=build/bench-win32
cmake --no-warn-unused-cli -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_BENCH=ON -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
cmake --build "$host" -j "$jobs" --target pixel_copy_bench >/dev/null
cmake --no-warn-unused-cli -S . -B "$win" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$win" -j "$jobs" --target vexelor_ds simcam twapp source_bench capture_rate_test dsm_open_close >/dev/null
win64=build/bench-win64
cmake --no-warn-unused-cli -S . -B "$win64" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$win64" -j "$jobs" --target vexelor_ds simcam dsm_open_close >/dev/null
# The Working Group's manager, where its sources are beside the repository.
if [ -f ../shared/twaindsm/build.sh ]; then
  cmake --build "$win" -j "$jobs" --target twaindsm >/dev/null
  cmake --build "$win64" -j "$jobs" --target twaindsm >/dev/null
fi

echo "machine: $(nproc) processors, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
  "$(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo) memory; load $(cut -d' ' -f1-3 /proc/loadavg)"

echo
echo "== 1. pixel kernels, host build (Google Benchmark, $runs repetitions; full output in $host/pixel_copy_bench.log)"
"$host/bench/pixel_copy_bench" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  >"$host/pixel_copy_bench.log" 2>&1
sed -n '/^pixel kernels against/,$p' "$host/pixel_copy_bench.log"

echo
echo "== 2. source_bench $runs, Windows build under wine, through wine's manager"
xvfb-run -a -s "-screen 0 1280x1024x24" sh bench/source_bench.sh "$win" "$runs" "$(pwd)/$win/wineprefix" 2>&1 |
  grep -v '^X connection'

echo
echo "== 3. capture loop, 30 s per camera (full output in $win/capture_rate.log)"
VX_CAPTURE_SECONDS=30 WINEDLLOVERRIDES="twain_32=n,b" \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$win/wine-run" "$win/tests/capture/capture_rate_test.exe" \
  >"$win/capture_rate.log" 2>&1 || true
grep ' fps for ' "$win/capture_rate.log" || { echo "bench: the capture rate test did not run" >&2; exit 1; }
sed -n 's/^\[ *OK *\] CameraRates\/CaptureRate\.[A-Za-z]*\/\([0-9x]*\)at\([0-9]*\).*/PASS  capture loop \1 at \2 fps: displayed >= 99 % of the frames, no allocation/p;
        s/^\[ *FAILED *\] CameraRates\/CaptureRate\.[A-Za-z]*\/\([0-9x]*\)at\([0-9]*\),.*/FAIL  capture loop \1 at \2 fps: displayed >= 99 % of the frames, no allocation/p' \
  "$win/capture_rate.log"

echo
echo "== 4. main job with the build present, $runs runs after one to bring build/win32 and its prefix up to date"
job_log="$win/main-job-bench.log"
sh scripts/main-job.sh >"$job_log" 2>&1 || { echo "bench: the main job failed (see $job_log)" >&2; exit 1; }
job_times=""
i=0
while [ "$i" -lt "$runs" ]; do
  start=$(date +%s.%N)
  sh scripts/main-job.sh >"$job_log" 2>&1 || { echo "bench: the main job failed (see $job_log)" >&2; exit 1; }
  end=$(date +%s.%N)
  job_times="$job_times $(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')"
  i=$((i + 1))
done
printf '%s\n' $job_times | sort -n | awk '{ t[NR] = $1 } END {
  median = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
  printf "main job wall s: min %.2f, median %.2f, max %.2f over %d runs\n", t[1], median, t[NR], NR
  printf "%s  main job with the build present %.2f s (median) <= 3.00 s\n", median <= 3 ? "PASS" : "FAIL", median }'

echo
echo "== 5. being installed: MSG_OPENDSM + MSG_CLOSEDSM through TWAINDSM, $runs runs each way"
for build in "$win" "$win64"; do
  sh bench/install_cost.sh "$build" "$runs"
done
