#!/bin/sh
# The main job: acquires one image from the simulated camera through wine's own
# TWAIN Data Source Manager into a file, as an imaging application would.
#
# It installs what building needs, builds the Windows configuration
# (build/win32), installs the data source and the simulated camera library into
# a wine prefix of their own the way an installation does, then runs twapp on a
# virtual X display: it lists the sources the manager finds, prints the
# identity of ours, and acquires by native transfer, without the source's user
# interface; with --preview it shows the source's preview window instead and
# presses its Capture button as a user would. See docs/main-job.md.
#
# usage: sh scripts/main-job.sh [--preview] [FILE]
#   FILE       the image (default: output/capture.bmp in the checkout); a name
#              ending in .png gives a PNG file
#   --preview  acquires through the preview window, and saves a picture of
#              the window beside FILE (FILE's name with -window.png)
# BUILD_DIR chooses another build directory than build/win32.
set -eu

usage() {
  sed -n '/^# usage:/,/^# BUILD_DIR/p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

preview=0
while [ $# -gt 0 ]; do
  case "$1" in
    --preview) preview=1; shift ;;
    -h|--help) sed -n '/^# usage:/,/^# BUILD_DIR/p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    --) shift; break ;;
    -*) echo "main-job: unknown option $1" >&2; usage ;;
    *) break ;;
  esac
done
[ $# -le 1 ] || usage

root="$(cd "$(dirname "$0")/.." && pwd)"
case "${1:-}" in
  "") out="$root/output/capture.bmp" ;;
  /*) out="$1" ;;
  *) out="$(pwd)/$1" ;;
esac
mkdir -p "$(dirname "$out")"
out="$(cd "$(dirname "$out")" && pwd)/$(basename "$out")"
cd "$root"

sh scripts/install-deps.sh

build="${BUILD_DIR:-$root/build/win32}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
# A build configured as the job needs it regenerates itself when its CMake
# files change; configuring it again would only cost time.
cache="$build/CMakeCache.txt"
if ! { [ -f "$build/build.ninja" ] && [ -f "$cache" ] &&
       grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$cache" &&
       grep -qx "CMAKE_GENERATOR:INTERNAL=Ninja" "$cache" &&
       grep -qx "CMAKE_BUILD_TYPE:STRING=Release" "$cache" &&
       grep -qE "^CMAKE_TOOLCHAIN_FILE:[A-Z]+=($root/)?cmake/toolchain-mingw-i686.cmake\$" "$cache"; }; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" -j "$(nproc)" --target vexelor_ds simcam twapp

# A prefix apart from the tests', so that nothing a test leaves in its
# registry decides what the job does.
prefix="$build/main-job-prefix"
ds="$build/twain/vexelor.ds" camera_lib="$build/simcam/VXCAMSDK.dll"
WINEPREFIX="$prefix"
WINEDEBUG="${WINEDEBUG:--all}"
WINEDLLOVERRIDES="mscoree,mshtml=;sane.ds=n;gphoto2.ds=d"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

# The prefix is installed again only when it lacks the built files or the
# last installation did not finish; the mark is written after it has.
installed_mark="$prefix/main-job-installed"
installation="ds $ds camera $camera_lib company Vexelor"
if [ -f "$prefix/system.reg" ] && [ -f "$installed_mark" ] &&
   [ "$(cat "$installed_mark")" = "$installation" ] &&
   cmp -s "$ds" "$prefix/drive_c/windows/twain_32/sane.ds" &&
   cmp -s "$camera_lib" "$prefix/drive_c/Program Files/Vexelor/VXCAMSDK/VXCAMSDK.dll"; then
  echo "main-job: $prefix holds this build's source and camera library"
else
  rm -f "$installed_mark"
  sh scripts/wine-twain-prefix.sh --prefix "$prefix" --ds "$ds" --camera-lib "$camera_lib" --wine "$build/wine-run"
  # A wine server the installation started keeps its desktop on the display
  # it had (the caller's, or none; without one the script waits itself): let
  # it end, so that the steps below start one on the virtual display.
  wineserver -w
  printf '%s\n' "$installation" > "$installed_mark"
fi

rm -f "$out"
window_shot="${out%.*}-window.png"
[ "$preview" = 1 ] && rm -f "$window_shot"
family="Vexelor TWAIN Platform"
twapp="$build/twapp/twapp.exe"

# The steps run on one virtual display; their exit status is the job's.
cat > "$build/main-job-steps.sh" <<'STEPS'
set -eu
twapp="$1" family="$2" out="$3" preview="$4" window_shot="$5" log="$6"
# Wine's desktop and service processes outlive the tools by about two
# seconds and would then be left on a closed display, where the next run
# would meet them. Once the image is written nothing in the prefix is still
# needed: the server ends them and itself at once, saving the registry first
# (a plain SIGTERM would leave the processes behind without their server).
end_wine() { wineserver -k 2>/dev/null || true; }
# Drive Z: of a prefix is the root of the file system, as wineboot makes it: a
# path of plain characters is written for it here, without another wine
# process to ask; anything else is left to winepath.
windows_path() {
  case "$1" in
    *[!A-Za-z0-9._/+,=@~-]*) winepath -w "$1" ;;
    *) if [ "$(readlink "$WINEPREFIX/dosdevices/z:")" = / ]; then
         printf 'Z:%s\n' "$1" | tr / '\\'
       else
         winepath -w "$1"
       fi ;;
  esac
}
echo "== sources wine's manager lists"
listing="$(wine "$twapp" list)" || { echo "main-job: listing the sources failed" >&2; exit 1; }
printf '%s\n' "$listing"
# The preview window's title is the source's product name: the camera's.
camera="$(printf '%s\n' "$listing" | awk -F '\t' -v f="$family" '$3 == f { print $4; exit }')"
[ -n "$camera" ] || { echo "main-job: the manager does not list \"$family\"" >&2; exit 1; }
echo "== identity of our source"
wine "$twapp" identity --source "$family" || { echo "main-job: opening the source failed" >&2; exit 1; }

if [ "$preview" = 0 ]; then
  echo "== acquiring (no user interface, native transfer)"
  wine "$twapp" acquire --source "$family" --no-ui --mech native --timeout-ms 30000 \
    --out "$(windows_path "$out")" || { echo "main-job: the acquisition failed" >&2; exit 1; }
  end_wine
  exit 0
fi

echo "== acquiring through the preview window \"$camera\" (native transfer)"
wine "$twapp" acquire --source "$family" --mech native --timeout-ms 60000 \
  --out "$(windows_path "$out")" >"$log" 2>&1 &
pid=$!
stop() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; cat "$log" >&2; }
window=""
tries=0
while [ -z "$window" ]; do
  tries=$((tries + 1))
  if [ $tries -gt 150 ] || ! kill -0 "$pid" 2>/dev/null; then
    echo "main-job: the preview window \"$camera\" did not appear" >&2
    stop
    exit 1
  fi
  sleep 0.2
  window="$(xdotool search --onlyvisible --name "^$camera\$" 2>/dev/null | head -n 1)" || true
done
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "preview window $window at $X,$Y, $WIDTH x $HEIGHT"
# The Capture button, from the window's dialog template (465 x 255 dialog
# units; the button at 12,6 and 77 x 20 of them), scaled to the window's size
# inside the 4-pixel frame and 19-pixel caption wine draws without a window
# manager. It is enabled once the camera is open and playing, so a click is
# repeated until the tool reports the transfer the source announced.
capture_x=$(awk -v w="$WIDTH" 'BEGIN { printf "%d", 4 + (12 + 77 / 2) * (w - 8) / 465 }')
capture_y=$(awk -v h="$HEIGHT" 'BEGIN { printf "%d", 23 + (6 + 20 / 2) * (h - 27) / 255 }')
sleep 3  # the camera opens, frames show and the status line has its first rates
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$window_shot"
echo "picture of the window: $window_shot"
clicks=0
until grep -q "MSG_XFERREADY" "$log"; do
  clicks=$((clicks + 1))
  if [ $clicks -gt 20 ] || ! kill -0 "$pid" 2>/dev/null; then
    echo "main-job: pressing Capture at $capture_x,$capture_y of the window brought no transfer" >&2
    stop
    exit 1
  fi
  echo "pressing Capture (at $capture_x,$capture_y of the window)"
  xdotool mousemove --window "$window" "$capture_x" "$capture_y" click 1
  sleep 1
done
status=0
wait "$pid" || status=$?
cat "$log"
[ "$status" = 0 ] || { echo "main-job: the acquisition failed (twapp exit status $status)" >&2; exit 1; }
end_wine
STEPS
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$build/main-job-steps.sh" "$twapp" "$family" "$out" "$preview" \
  "$window_shot" "$build/main-job-twapp.log"

# Width and height from the file's own header: a bitmap's 32-bit
# little-endian fields at byte 18 (the height negative for top-down rows), or
# a PNG's big-endian ones at byte 16.
number() {  # number <file> <offset> <le|be>
  od -An -tu1 -j "$2" -N 4 "$1" | awk -v order="$3" '{
    v = order == "le" ? (($4 * 256 + $3) * 256 + $2) * 256 + $1 : (($1 * 256 + $2) * 256 + $3) * 256 + $4
    if (order == "le" && v >= 2147483648) v = 4294967296 - v
    print v }'
}
[ -s "$out" ] || { echo "main-job: no image in $out" >&2; exit 1; }
case "$(od -An -c -N 4 "$out" | tr -d ' ')" in
  BM*) size="$(number "$out" 18 le) x $(number "$out" 22 le)" ;;
  *PNG) size="$(number "$out" 16 be) x $(number "$out" 20 be)" ;;
  *) echo "main-job: $out is neither a bitmap nor a PNG file" >&2; exit 1 ;;
esac
echo "main-job: image $out, $size pixels ($(wc -c < "$out" | tr -d ' ') bytes)"
