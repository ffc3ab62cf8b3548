#!/bin/sh
# Screenshots of the preview window streaming the camera library stand-in's
# test pattern in the three interface languages, from a virtual X display:
# docs/screenshots/preview-{en,zh-cn,zh-tw}.png.
# Usage: scripts/screenshots-preview.sh [windows build dir]   (default: build/win32)
# The build must contain tests/preview/preview_demo.exe, the data source and
# VXCAMSDK.dll. The Chinese texts are ANSI texts of their code pages, so each
# language runs under the matching locale, and with a dialog font that has
# the glyphs.
set -eu
export WINEARCH="${WINEARCH:-win32}"  # the 32-bit source runs in a pure 32-bit prefix

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/win32}" && pwd)
demo="$build/tests/preview/preview_demo.exe"
out="$root/docs/screenshots"
[ -f "$demo" ] || { echo "missing $demo (build the Windows tree first)" >&2; exit 1; }
mkdir -p "$out"

if [ -z "${VX_SHOT_INNER:-}" ]; then
  # The Chinese font and the locales the pictures need come with the project's tools.
  sh "$root/scripts/install-deps.sh"
  VX_SHOT_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build"
fi

export WINEPREFIX="$build/screenshot-preview-prefix"
export WINEDEBUG=-all
# The demo finds the manager stand-in by its path, never wine's own manager.
export WINEDLLOVERRIDES="mscoree,mshtml=;twain_32=n,b"
. "$root/scripts/screenshot-lib.sh"

dialog_font Tahoma en_US.UTF-8
metric_font CaptionFont en_US.UTF-8
metric_font StatusFont en_US.UTF-8
shoot 0 en_US.UTF-8 preview-en.png
dialog_font "WenQuanYi Micro Hei" zh_CN.UTF-8
metric_font CaptionFont zh_CN.UTF-8 "$caption_wqy"
metric_font StatusFont zh_CN.UTF-8 "$status_wqy"
shoot 1 zh_CN.UTF-8 preview-zh-cn.png
dialog_font "WenQuanYi Micro Hei" zh_TW.UTF-8
metric_font CaptionFont zh_TW.UTF-8 "$caption_wqy"
metric_font StatusFont zh_TW.UTF-8 "$status_wqy"
shoot 2 zh_TW.UTF-8 preview-zh-tw.png
