#!/bin/sh
# A prefix made by scripts/wine-twain-prefix.sh without an X display is
# ready for twapp under a display at once; and where wine has no usable
# display, twapp says what to do.
#
# usage: prefix_ready_check.sh SOURCE_DIR DS CAMERA_LIB TWAPP_EXE PREFIX
# Needs an X display (DISPLAY, as under xvfb-run); exits 77 (skipped) without one.
set -eu
source_dir="$1" ds="$2" camera_lib="$3" twapp="$4" prefix="$5"
if [ -z "${DISPLAY:-}" ]; then
  echo "skipped: needs an X display (run under xvfb-run -a)"
  exit 77
fi
command -v wineserver >/dev/null || { echo "no wineserver on PATH" >&2; exit 1; }
rm -rf "$prefix" "$prefix.lock" "$prefix.input" "$prefix.holder"
WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="sane.ds=n;gphoto2.ds=d"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
failed=0 passed=0

# The prefix's wine server ends once its last program has; a bound keeps a
# program that does not end from hanging the test.
wait_for_server() {
  timeout 120 wineserver -w || { echo "FAIL the prefix's wine server did not end within 120 s"; failed=$((failed + 1)); }
}

env -u DISPLAY sh "$source_dir/scripts/wine-twain-prefix.sh" --prefix "$prefix" --ds "$ds" --camera-lib "$camera_lib"
# The script sets the prefix's word size from the source's; the tool is of the same build.
status=0
wine "$twapp" list > "$prefix.list" 2> "$prefix.err" || status=$?
if [ "$status" = 0 ] && grep -q "Vexelor TWAIN Platform" "$prefix.list"; then
  echo "ok   the prefix made without a display lists the source under one"
  passed=$((passed + 1))
else
  printf "FAIL twapp list right after the prefix was made without a display: status %s: %s\n" "$status" "$(cat "$prefix.err")"
  failed=$((failed + 1))
fi
wait_for_server

# status | text the first line of standard error holds
expect_advice() {
  first="$(head -n 1 "$prefix.err" | tr -d '\r')"
  if [ "$status" = 1 ] && printf '%s\n' "$first" | grep -qF -- "$1"; then
    printf "ok   %s: %s\n" "$2" "$first"
    passed=$((passed + 1))
  else
    printf "FAIL %s: status %s: %s\n" "$2" "$status" "$first"
    failed=$((failed + 1))
  fi
}

status=0
env -u DISPLAY wine "$twapp" list > /dev/null 2> "$prefix.err" || status=$?
expect_advice 'DISPLAY is not set): run twapp on a desktop or under "xvfb-run -a"' "twapp without a display"
wait_for_server

# A program without a display keeps the prefix's server until its input
# ends. Nothing else gets the writing end (3>&-): a process that twapp's wine
# starts for the prefix would keep it open, and the input would never end.
mkfifo "$prefix.input"
timeout 120 env -u DISPLAY wine cmd /c "echo holding& set /p line=" < "$prefix.input" > "$prefix.holder" 2>&1 &
holder=$!
exec 3> "$prefix.input"
# twapp must come second: the server's desktop is made by the first program.
waited=0
until grep -q holding "$prefix.holder" || [ "$waited" -ge 600 ]; do sleep 0.1; waited=$((waited + 1)); done
status=0
wine "$twapp" list > /dev/null 2> "$prefix.err" 3>&- || status=$?
exec 3>&-
wait "$holder" || { echo "FAIL the program holding the server did not end with its input"; failed=$((failed + 1)); }
expect_advice 'wait for it with "wineserver -w"' "twapp under a display, the server started without one"
wait_for_server
rm -f "$prefix.input"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
