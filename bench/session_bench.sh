#!/bin/sh
# Runs session_bench (bench/session_bench.cpp) of a Windows build through the
# Working Group's manager built from its sources, with the build's data
# source and camera library stand-in installed into a prefix of its own, the
# source the only one there.
#
# usage: session_bench.sh BUILD_DIR RUNS [PREFIX]   (PREFIX default: BUILD_DIR/session-bench-prefix)
# It needs an X display (xvfb-run -a).
set -eu
[ $# -ge 2 ] || { sed -n 's/^# usage: //p' "$0" >&2; exit 2; }
build="$(cd "$1" && pwd)" runs="$2" prefix="${3:-$1/session-bench-prefix}"
case "$prefix" in /*) ;; *) prefix="$(pwd)/$prefix" ;; esac
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/bench/bench_prefix.sh"
source_word_size
if [ ! -f "$manager" ]; then
  echo "SKIP  whole session through TWAINDSM, $bits-bit: no TWAINDSM.dll in $build/twaindsm (its sources are missing)"
  exit 0
fi
install_alone "$prefix"
mkdir -p "$folder"
cp -f "$ds" "$folder/vexelor.ds"
WINEPREFIX="$prefix" WINEDLLOVERRIDES="sane.ds=d;gphoto2.ds=d" \
  "$build/wine-run" "$(to_windows "$build/bench/session_bench.exe")" "$(to_windows "$manager")" "$runs"
