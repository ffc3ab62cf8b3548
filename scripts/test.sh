#!/bin/sh
# Builds every configuration and runs every test: the 32- and 64-bit Windows
# builds under wine (windows on a virtual X display), the native build under
# the address and undefined-behaviour sanitizers, and the fuzz targets.
set -eu
SCRIPT_STARTED=$(date +%s)
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
JOBS=$(nproc)
cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release
cmake --build build/win32 -j "$JOBS"
# The 64-bit build's setup program also carries the 32-bit files, from build/win32.
cmake -S . -B build/win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVX_WIN32_BUILD_DIR="$PWD/build/win32"
cmake --build build/win64 -j "$JOBS"
cmake -S . -B build/host -G Ninja -DCMAKE_BUILD_TYPE=Debug
cmake --build build/host -j "$JOBS"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DVX_FUZZ=ON
cmake --build build/fuzz -j "$JOBS"
# Each build's tests run in a CTest run of their own: the builds share test
# names, and CTest keeps one set of properties per name. Every GoogleTest
# program runs its cases in a new random order each time (the seed is printed
# with a failure's output), so a case that depends on the ones before it shows.
GTEST_SHUFFLE=1
export GTEST_SHUFFLE
mkdir -p build/logs
rm -f build/logs/ctest-*.xml
status=0
times=""
for dir in win32 win64 host fuzz; do
  echo "== tests of build/$dir"
  started=$(date +%s)
  # The JUnit file keeps every test's whole output, where the reasons of skips are.
  if ! xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "build/$dir" --output-on-failure -j "$JOBS" \
      --no-tests=error --timeout 900 --output-junit "$PWD/build/logs/ctest-$dir.xml" \
      --test-output-size-passed 4194304 --test-output-size-failed 4194304 > "build/logs/ctest-$dir.log" 2>&1; then
    status=1
  fi
  cat "build/logs/ctest-$dir.log"
  times="$times build/$dir $(( $(date +%s) - started )) s;"
done
# The slowest tests of each build, so that one growing towards its timeout is seen early.
for dir in win32 win64 host fuzz; do
  echo "== slowest tests of build/$dir"
  sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "build/logs/ctest-$dir.log" |
    sort -rn | head -10
done
echo "== wall time:$times all $(( $(date +%s) - SCRIPT_STARTED )) s"
# Every skip with its reason, and one summary over all builds.
echo "== skipped"
awk -f scripts/test-summary.awk build/logs/ctest-win32.xml build/logs/ctest-win64.xml build/logs/ctest-host.xml \
  build/logs/ctest-fuzz.xml
exit $status
