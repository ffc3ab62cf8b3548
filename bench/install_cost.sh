#!/bin/sh
# What being installed costs an application that never uses the source: an
# application that only opens and closes the Working Group's manager
# (TWAINDSM.dll lists every installed source at MSG_OPENDSM), timed as a
# whole process with the source installed and without it, the two kinds of
# run alternating, RUNS of each. Prints the medians and their ratio against
# the target.
#
# usage: install_cost.sh BUILD_DIR RUNS [PREFIX]   (PREFIX default: BUILD_DIR/install-cost-prefix)
# The build must hold vexelor.ds, VXCAMSDK.dll, dsm_open_close.exe and the
# manager built from its sources (the twaindsm target).
set -eu
[ $# -ge 2 ] || { sed -n 's/^# usage: //p' "$0" >&2; exit 2; }
build="$(cd "$1" && pwd)" runs="$2" prefix="${3:-$1/install-cost-prefix}"
case "$prefix" in /*) ;; *) prefix="$(pwd)/$prefix" ;; esac
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/bench/bench_prefix.sh"
source_word_size
if [ ! -f "$manager" ]; then
  echo "SKIP  being installed, $bits-bit: no TWAINDSM.dll in $build/twaindsm (its sources are missing)"
  exit 0
fi
install_alone "$prefix"
cp -f "$build/simcam/VXCAMSDK.ini" "$prefix/drive_c/Program Files/Vexelor/VXCAMSDK/"
export WINEPREFIX="$prefix" WINEDLLOVERRIDES="sane.ds=d;gphoto2.ds=d"
program=$(to_windows "$build/bench/dsm_open_close.exe")
manager_path=$(to_windows "$manager")

# One process, its wall time in milliseconds.
one_run() {
  start=$(date +%s%N)
  "$build/wine-run" "$program" "$manager_path" >/dev/null 2>&1 || { echo "install_cost: the manager did not open" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 ))
}
install() { mkdir -p "$folder"; cp -f "$ds" "$folder/vexelor.ds"; }
uninstall() { rm -rf "$folder"; }

# A first run of each kind brings the prefix and the system's file cache up.
install; one_run >/dev/null; uninstall; one_run >/dev/null
with="" without=""
i=0
while [ "$i" -lt "$runs" ]; do
  install; with="$with $(one_run)"
  uninstall; without="$without $(one_run)"
  i=$((i + 1))
done
install

median() { printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END { print NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }
with_median=$(median $with)
without_median=$(median $without)
awk -v a="$with_median" -v b="$without_median" -v bits="$bits" -v n="$runs" 'BEGIN {
  ratio = a / b
  printf "being installed, %d-bit: MSG_OPENDSM + MSG_CLOSEDSM through TWAINDSM, a whole process, median of %d: %.1f ms installed, %.1f ms not\n", bits, n, a / 1000, b / 1000
  printf "%s  being installed, %d-bit: installed / not installed %.3f <= 1.10\n", ratio <= 1.10 ? "PASS" : "FAIL", bits, ratio }'
