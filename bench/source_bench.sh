#!/bin/sh
# Runs the source's benchmark (bench/source_bench.cpp) of a Windows build
# through wine's own Data Source Manager, with the build's data source and
# camera library stand-in installed into a wine prefix the way an
# installation does.
#
# usage: source_bench.sh BUILD_DIR N [PREFIX]   (PREFIX default: BUILD_DIR/bench-prefix)
# It needs an X display (xvfb-run -a).
set -eu
[ $# -ge 2 ] || { sed -n 's/^# usage: //p' "$0" >&2; exit 2; }
build="$(cd "$1" && pwd)" runs="$2" prefix="${3:-$build/bench-prefix}"
case "$prefix" in /*) ;; *) prefix="$(pwd)/$prefix" ;; esac
root="$(cd "$(dirname "$0")/.." && pwd)"
sh "$root/scripts/wine-twain-prefix.sh" --prefix "$prefix" --ds "$build/twain/vexelor.ds" \
  --camera-lib "$build/simcam/VXCAMSDK.dll" --wine "$build/wine-run" >/dev/null
WINEPREFIX="$prefix" WINEDLLOVERRIDES="sane.ds=n;gphoto2.ds=d" \
  "$build/wine-run" "$build/bench/source_bench.exe" "$runs"
