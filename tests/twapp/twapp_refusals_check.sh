#!/bin/sh
# What twapp refuses before it loads the manager, as a user sees it: the exit
# status and the one line on standard error, for output names it does not
# write (usage errors) and output folders that cannot take the file.
#
# usage: twapp_refusals_check.sh WINE_RUN TWAPP_EXE FOLDER
set -eu
wine_run="$1" twapp="$2" folder="$3"
rm -rf "$folder"
mkdir -p "$folder"
: > "$folder/a-file"
w="Z:$folder"

failed=0 checked=0
# status | text the first line of standard error holds | twapp's arguments
check() {
  status="$1" text="$2"
  shift 2
  checked=$((checked + 1))
  actual=0
  "$wine_run" "$twapp" "$@" > "$folder/out" 2> "$folder/err" || actual=$?
  first="$(head -n 1 "$folder/err" | tr -d '\r')"
  lines="$(wc -l < "$folder/err")"
  if [ "$actual" != "$status" ]; then
    printf "FAIL twapp %s: status %s, not %s: %s\n" "$*" "$actual" "$status" "$first"
    failed=$((failed + 1))
  elif ! printf '%s\n' "$first" | grep -qF -- "$text"; then
    printf "FAIL twapp %s: '%s' does not say '%s'\n" "$*" "$first" "$text"
    failed=$((failed + 1))
  elif [ "$status" = 1 ] && [ "$lines" != 1 ]; then
    echo "FAIL twapp $*: $lines lines on standard error, not one"
    failed=$((failed + 1))
  else
    printf "ok   twapp %s: %s\n" "$*" "$first"
  fi
}

check 2 "--out a.jpg: twapp writes .bmp and .png files only" acquire --no-ui --out a.jpg
check 2 "twapp writes .bmp and .png files only" acquire --out "$w/shot.TIFF" --mech file
check 2 "twapp writes .bmp and .png files only" acquire --count 3 --out "$w/shot.png.jpeg"
check 1 "--out $w/missing/shot.png: the folder" acquire --no-ui --out "$w/missing/shot.png"
check 1 "does not exist" acquire --mech file --out "$w/missing/shot.bmp"
check 1 "is not a folder" acquire --no-ui --out "$w/a-file/shot.bmp"
check 1 "is a folder, not a file name" acquire --no-ui --out "$w"
# The host's /proc takes no new file, whoever asks.
check 1 "cannot create files in the folder Z:\\proc" acquire --no-ui --out "Z:/proc/shot.png"
[ "$(ls "$folder" | grep -cv '^\(a-file\|out\|err\)$')" = 0 ] || {
  echo "FAIL files left behind in $folder: $(ls "$folder")"
  failed=$((failed + 1))
}
echo "$((checked - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
