#!/bin/sh
# Screenshots of the camera selection dialog in the three interface languages,
# from a virtual X display: docs/screenshots/camera-selection-{en,zh-cn,zh-tw}.png,
# and camera-selection-first-row-en.png as the dialog opens.
# Usage: scripts/screenshots-selection.sh [windows build dir]   (default: build/win32)
# The build must contain tests/camera/selection/selection_demo.exe. The Chinese
# texts are ANSI texts of their code pages, so each language runs under the
# matching locale, and with a dialog font that has the glyphs.
set -eu
export WINEARCH="${WINEARCH:-win32}"  # the 32-bit source runs in a pure 32-bit prefix

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/win32}" && pwd)
demo="$build/tests/camera/selection/selection_demo.exe"
out="$root/docs/screenshots"
[ -f "$demo" ] || { echo "missing $demo (build the Windows tree first)" >&2; exit 1; }
mkdir -p "$out"

if [ -z "${VX_SHOT_INNER:-}" ]; then
  # The Chinese font and the locales the pictures need come with the project's tools.
  sh "$root/scripts/install-deps.sh"
  VX_SHOT_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build"
fi

export WINEPREFIX="$build/screenshot-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
. "$root/scripts/screenshot-lib.sh"

dialog_font Tahoma en_US.UTF-8
metric_font CaptionFont en_US.UTF-8
shoot 0 en_US.UTF-8 camera-selection-en.png
# As the dialog opens: the first row is the one OK and Enter take.
VX_SHOT_ARGS=-1
shoot 0 en_US.UTF-8 camera-selection-first-row-en.png
VX_SHOT_ARGS=
dialog_font "WenQuanYi Micro Hei" zh_CN.UTF-8
metric_font CaptionFont zh_CN.UTF-8 "$caption_wqy"
shoot 1 zh_CN.UTF-8 camera-selection-zh-cn.png
dialog_font "WenQuanYi Micro Hei" zh_TW.UTF-8
metric_font CaptionFont zh_TW.UTF-8 "$caption_wqy"
shoot 2 zh_TW.UTF-8 camera-selection-zh-tw.png
