#!/bin/sh
# Screenshots of each page of the camera library stand-in's settings window,
# from a virtual X display: docs/screenshots/settings-<page>.png. The window
# is in English whatever the interface language, so English is shot only.
# Usage: scripts/screenshots-settings.sh [windows build dir]   (default: build/win32)
# The build must contain tests/simcam/simcam_settings_demo.exe beside VXCAMSDK.dll.
set -eu
export WINEARCH="${WINEARCH:-win32}"  # the 32-bit source runs in a pure 32-bit prefix

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/win32}" && pwd)
demo="$build/tests/simcam/simcam_settings_demo.exe"
out="$root/docs/screenshots"
[ -f "$demo" ] || { echo "missing $demo (build the Windows tree first)" >&2; exit 1; }
mkdir -p "$out"

if [ -z "${VX_SHOT_INNER:-}" ]; then
  # The Chinese font and the locales the pictures need come with the project's tools.
  sh "$root/scripts/install-deps.sh"
  VX_SHOT_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build"
fi

export WINEPREFIX="$build/screenshot-settings-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
. "$root/scripts/screenshot-lib.sh"

dialog_font Tahoma en_US.UTF-8
metric_font CaptionFont en_US.UTF-8
# Page indices of the library, as the preview window's buttons select them.
for shot in 0:exposure 1:color 2:lut 3:transform 4:video 5:resolution 6:io 8:overlay; do
  shoot "${shot%%:*}" en_US.UTF-8 "settings-${shot#*:}.png"
done
