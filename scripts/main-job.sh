#!/bin/sh
# The main job: acquires one image from the simulated camera through wine's own
# TWAIN Data Source Manager into a file, as an imaging application would.
#
# It installs what building needs, builds the Windows configuration
# (build/win32), installs the data source and the simulated camera library into
# a wine prefix of their own the way an installation does, then runs twapp on a
# virtual X display: it lists the sources the manager finds, prints the
# identity of ours, and acquires without user interface by native transfer.
#
# usage: sh scripts/main-job.sh [OUTPUT.bmp]     (default: ./capture.bmp)
# BUILD_DIR chooses another build directory than build/win32.
set -eu

case "${1:-capture.bmp}" in
  /*) out="${1:-capture.bmp}" ;;
  *) out="$(pwd)/${1:-capture.bmp}" ;;
esac
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

sh scripts/install-deps.sh

build="${BUILD_DIR:-$root/build/win32}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" --target vexelor_ds simcam twapp

# A prefix apart from the tests', so that nothing a test leaves in its
# registry decides what the job does.
prefix="$build/main-job-prefix"
sh scripts/wine-twain-prefix.sh --prefix "$prefix" --ds "$build/twain/vexelor.ds" \
  --camera-lib "$build/simcam/VXCAMSDK.dll" --wine "$build/wine-run"

WINEPREFIX="$prefix"
WINEDEBUG="${WINEDEBUG:--all}"
WINEDLLOVERRIDES="mscoree,mshtml=;sane.ds=n;gphoto2.ds=d"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
# Wine's desktop process started during the installation has no display; let
# it end, so that the steps below start one on the virtual display.
wineserver -w

mkdir -p "$(dirname "$out")"
rm -f "$out"
family="Vexelor TWAIN Platform"
twapp="$build/twapp/twapp.exe"

# The steps run on one virtual display; their exit status is the job's.
cat > "$build/main-job-steps.sh" <<'STEPS'
set -u
twapp="$1" family="$2" out="$3"
echo "== sources wine's manager lists"
listing="$(wine "$twapp" list)" || { echo "main-job: listing the sources failed" >&2; exit 1; }
printf '%s\n' "$listing"
printf '%s\n' "$listing" | cut -f3 | grep -qx "$family" || {
  echo "main-job: the manager does not list \"$family\"" >&2
  exit 1
}
echo "== identity of our source"
wine "$twapp" identity --source "$family" || { echo "main-job: opening the source failed" >&2; exit 1; }
echo "== acquiring (no user interface, native transfer)"
wine "$twapp" acquire --source "$family" --no-ui --mech native --timeout-ms 30000 \
  --out "$(winepath -w "$out")" || { echo "main-job: the acquisition failed" >&2; exit 1; }
# Wine's own processes end while the display is still there.
wineserver -w
STEPS
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$build/main-job-steps.sh" "$twapp" "$family" "$out"

[ -s "$out" ] && [ "$(head -c 2 "$out")" = "BM" ] || { echo "main-job: no bitmap in $out" >&2; exit 1; }
echo "main-job: $(file -b "$out" 2>/dev/null || wc -c < "$out") -> $out"
