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
rm -rf "$prefix" "$prefix.lock"
WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="sane.ds=n;gphoto2.ds=d"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
failed=0

env -u DISPLAY sh "$source_dir/scripts/wine-twain-prefix.sh" --prefix "$prefix" --ds "$ds" --camera-lib "$camera_lib"
# The script sets the prefix's word size from the source's; the tool is of the same build.
status=0
wine "$twapp" list > "$prefix.list" 2> "$prefix.err" || status=$?
if [ "$status" = 0 ] && grep -q "Vexelor TWAIN Platform" "$prefix.list"; then
  echo "ok   the prefix made without a display lists the source under one"
else
  printf "FAIL twapp list right after the prefix was made without a display: status %s: %s\n" "$status" "$(cat "$prefix.err")"
  failed=$((failed + 1))
fi
wineserver -w

# status | text the first line of standard error holds
expect_advice() {
  first="$(head -n 1 "$prefix.err" | tr -d '\r')"
  if [ "$status" = 1 ] && printf '%s\n' "$first" | grep -qF -- "$1"; then
    printf "ok   %s: %s\n" "$2" "$first"
  else
    printf "FAIL %s: status %s: %s\n" "$2" "$status" "$first"
    failed=$((failed + 1))
  fi
}

status=0
env -u DISPLAY wine "$twapp" list > /dev/null 2> "$prefix.err" || status=$?
expect_advice 'DISPLAY is not set): run twapp on a desktop or under "xvfb-run -a"' "twapp without a display"
wineserver -w

# A program without a display keeps the prefix's server until its input ends.
mkfifo "$prefix.input"
env -u DISPLAY wine cmd /c "set /p line=" < "$prefix.input" > /dev/null 2>&1 &
exec 3> "$prefix.input"
status=0
wine "$twapp" list > /dev/null 2> "$prefix.err" || status=$?
exec 3>&-
wait
expect_advice 'wait for it with "wineserver -w"' "twapp under a display, the server started without one"
wineserver -w
rm -f "$prefix.input"

echo "$((3 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
