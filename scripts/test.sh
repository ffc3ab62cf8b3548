#!/bin/sh
# Builds both configurations and runs every test: the Windows build under
# wine (windows on a virtual X display) and the native build under the
# address and undefined-behaviour sanitizers.
set -eu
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
# One summary over all three builds.
cat > build/CTestTestfile.cmake <<CTEST
subdirs("win32" "win64" "host" "fuzz")
CTEST
cd build
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$JOBS" --timeout 900
