# Shared by the screenshot scripts (sourced, not run): the build's demo
# program, a wine prefix whose fonts show the Chinese texts, and one shot of
# the demo's window from the virtual X display. The caller sets demo_name
# (the program, built by scripts/screenshots/CMakeLists.txt), prefix_name and
# overrides (the DLL overrides beyond wine's browser and .NET), and takes the
# Windows build folder as its one argument (default: build/win32). The
# pictures go to docs/screenshots/.
export WINEARCH="${WINEARCH:-win32}"  # the 32-bit source runs in a pure 32-bit prefix

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/win32}" && pwd)
demo="$build/scripts/screenshots/$demo_name.exe"
out="$root/docs/screenshots"
[ -f "$demo" ] || { echo "missing $demo (build the Windows tree first)" >&2; exit 1; }
mkdir -p "$out"

if [ -z "${VX_SHOT_INNER:-}" ]; then
  # The Chinese font and the locales the pictures need come with the project's tools.
  sh "$root/scripts/install-deps.sh"
  VX_SHOT_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build"
fi

export WINEPREFIX="$build/$prefix_name"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=${overrides:+;$overrides}"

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

# Wine asks for its caption and status fonts under a Chinese code page by
# faces it does not have; metric_font <value> <locale> [face] names the face
# itself (a LOGFONTW: 8 points, default character set), no face restores it.
metrics='HKCU\Control Panel\Desktop\WindowMetrics'
caption_wqy=f5ffffff000000000000000000000000bc0200000000000100000000570065006e005100750061006e005900690020004d006900630072006f0020004800650069000000000000000000000000000000000000000000000000000000
status_wqy=$(echo "$caption_wqy" | sed 's/^\(.\{32\}\)bc020000/\190010000/')  # regular weight
metric_font() {
  if [ $# -gt 2 ]; then
    LC_ALL=$2 wine reg add "$metrics" /v "$1" /t REG_BINARY /d "$3" /f >/dev/null 2>&1
  else
    LC_ALL=$2 wine reg delete "$metrics" /v "$1" /f >/dev/null 2>&1 || true
  fi
  wineserver -w
}

# shoot <language index> <locale> <file name>: the demo prints "ready x y w h"
# once its window shows what it should, and ends when the shot is taken.
shoot() {
  rm -f "$work/done" "$work/out"
  LC_ALL=$2 wine "$demo" "$1" "$(winepath -w "$work/done")" ${VX_SHOT_ARGS:-} >"$work/out" 2>"$work/err" &
  pid=$!
  tries=0
  until grep -q ready "$work/out" 2>/dev/null; do
    tries=$((tries + 1))
    if [ $tries -gt 400 ] || ! kill -0 $pid 2>/dev/null; then
      echo "the window did not appear ($3)" >&2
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
