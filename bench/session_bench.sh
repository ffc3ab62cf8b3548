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
ds="$build/twain/vexelor.ds"
# The word size, from the machine field of the source's PE header (0x8664: x86_64).
pe_header=$(od -An -tu4 -j60 -N4 "$ds" | tr -d ' ')
case "$(od -An -tx2 -j$((pe_header + 4)) -N2 "$ds" | tr -d ' ')" in
  8664) bits=64 ;;
  *) bits=32 ;;
esac
manager="$build/twaindsm/win$bits/TWAINDSM.dll"
if [ ! -f "$manager" ]; then
  echo "SKIP  whole session through TWAINDSM, $bits-bit: no TWAINDSM.dll in $build/twaindsm (its sources are missing)"
  exit 0
fi
sh "$root/scripts/wine-twain-prefix.sh" --prefix "$prefix" --ds "$ds" --camera-lib "$build/simcam/VXCAMSDK.dll" \
  --wine "$build/wine-run" >/dev/null
rm -f "$prefix/drive_c/windows/twain_$bits/sane.ds"
folder="$prefix/drive_c/windows/twain_$bits/Vexelor"
mkdir -p "$folder"
cp -f "$ds" "$folder/vexelor.ds"
to_windows() { printf 'Z:%s' "$1" | tr '/' '\\'; }
WINEPREFIX="$prefix" WINEDLLOVERRIDES="sane.ds=d;gphoto2.ds=d" \
  "$build/wine-run" "$(to_windows "$build/bench/session_bench.exe")" "$(to_windows "$manager")" "$runs"
