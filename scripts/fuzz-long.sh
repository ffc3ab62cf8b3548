#!/bin/sh
# The long form of the fuzz runs, for a change that touches the triplets or
# the capability code: each target of the fuzz build for SECONDS (default 600,
# ten minutes) from its kept corpus, its new inputs into build/fuzz-long/,
# never into the source tree. The test command runs each for 60 seconds only,
# which does not reach the deeper sequences. Exit status 1 when a target
# stops at a crash or at one of its own checks; the input that stopped it is
# left as build/fuzz-long/<target>-crash-* (keep it in the target's corpus once
# the fault is mended).
#
# usage: sh scripts/fuzz-long.sh [SECONDS]
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-600}"
case "$seconds" in ''|*[!0-9]*) echo "usage: sh scripts/fuzz-long.sh [SECONDS]" >&2; exit 2 ;; esac
sh scripts/install-deps.sh
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DVX_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$(nproc)" >/dev/null
out=build/fuzz-long
mkdir -p "$out"
status=0
for target in ds_entry_fuzzer:ds_entry caps_fuzzer:caps; do
  name=${target%%:*} corpus=${target#*:}
  mkdir -p "$out/$name-corpus"
  echo "== $name for $seconds s (log: $out/$name.log)"
  if build/fuzz/tests/fuzz/"$name" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$out/$name-" "$out/$name-corpus" "tests/fuzz/corpus/$corpus" >"$out/$name.log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^Done ' "$out/$name.log" || true
    echo "PASS  $name: no crash, no leak, no broken check in $seconds s"
  else
    grep -E '^broken:|ERROR:|SUMMARY:' "$out/$name.log" | head -5 || true
    echo "FAIL  $name: stopped, the input is in $out/$name-crash-* (see $out/$name.log)"
    status=1
  fi
done
exit $status
