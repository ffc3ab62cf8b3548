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
  VX_SHOT_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build"
fi

export WINEPREFIX="$build/screenshot-preview-prefix"
export WINEDEBUG=-all
# The demo finds the manager stand-in by its path, never wine's own manager.
export WINEDLLOVERRIDES="mscoree,mshtml=;twain_32=n,b"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
# No window manager runs on the virtual display: wine draws the frames itself,
# with its own faces for the dialog font and the caption buttons.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
for font in tahoma.ttf tahomabd.ttf marlett.ttf; do
  [ -f "/usr/share/wine/fonts/$font" ] && cp "/usr/share/wine/fonts/$font" "$WINEPREFIX/drive_c/windows/Fonts/"
done

# dialog_font <face> <locale>: the dialog font, and the faces wine asks for
# its captions under a Chinese code page. Wine rewrites some substitutes when
# the locale changes, so they are written under the locale of the next shot.
substitutes='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
dialog_font() {
  for face in "MS Shell Dlg" "MS Shell Dlg 2" SimSun PMingLiU; do
    LC_ALL=$2 wine reg add "$substitutes" /v "$face" /d "$1" /f >/dev/null 2>&1
  done
  wineserver -w
}

# Wine asks for its caption font under a Chinese code page by a face it does
# not have; caption_font <locale> [face] names the caption face itself (a
# LOGFONTW: 8 points, bold, default character set), no face restores it.
metrics='HKCU\Control Panel\Desktop\WindowMetrics'
caption_wqy=f5ffffff000000000000000000000000bc0200000000000100000000570065006e005100750061006e005900690020004d006900630072006f0020004800650069000000000000000000000000000000000000000000000000000000
caption_font() {
  if [ $# -gt 1 ]; then
    LC_ALL=$1 wine reg add "$metrics" /v CaptionFont /t REG_BINARY /d "$2" /f >/dev/null 2>&1
  else
    LC_ALL=$1 wine reg delete "$metrics" /v CaptionFont /f >/dev/null 2>&1 || true
  fi
  wineserver -w
}

# The status bar writes with the system's status font, which a Chinese system
# has with the glyphs; status_font <locale> [face] names it the same way as
# the caption face (regular weight), no face restores it.
status_wqy=$(echo "$caption_wqy" | sed 's/^\(.\{32\}\)bc020000/\190010000/')
status_font() {
  if [ $# -gt 1 ]; then
    LC_ALL=$1 wine reg add "$metrics" /v StatusFont /t REG_BINARY /d "$2" /f >/dev/null 2>&1
  else
    LC_ALL=$1 wine reg delete "$metrics" /v StatusFont /f >/dev/null 2>&1 || true
  fi
  wineserver -w
}

# shoot <language index> <locale> <file name>
shoot() {
  rm -f "$work/done" "$work/out"
  LC_ALL=$2 wine "$demo" "$1" "$(winepath -w "$work/done")" >"$work/out" 2>"$work/err" &
  pid=$!
  tries=0
  until grep -q ready "$work/out" 2>/dev/null; do
    tries=$((tries + 1))
    if [ $tries -gt 400 ] || ! kill -0 $pid 2>/dev/null; then
      echo "the preview did not stream ($3)" >&2
      cat "$work/err" >&2
      exit 1
    fi
    sleep 0.1
  done
  set -- "$@" $(head -n 1 "$work/out" | tr -d '\r')
  import -window root -crop "${6}x${7}+${4}+${5}" +repage "$out/$3"
  touch "$work/done"
  wait $pid || true
  echo "$out/$3"
}

dialog_font Tahoma en_US.UTF-8
caption_font en_US.UTF-8
status_font en_US.UTF-8
shoot 0 en_US.UTF-8 preview-en.png
dialog_font "WenQuanYi Micro Hei" zh_CN.UTF-8
caption_font zh_CN.UTF-8 $caption_wqy
status_font zh_CN.UTF-8 $status_wqy
shoot 1 zh_CN.UTF-8 preview-zh-cn.png
dialog_font "WenQuanYi Micro Hei" zh_TW.UTF-8
caption_font zh_TW.UTF-8 $caption_wqy
status_font zh_TW.UTF-8 $status_wqy
shoot 2 zh_TW.UTF-8 preview-zh-tw.png
