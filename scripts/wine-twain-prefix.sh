#!/bin/sh
# Installs a built data source and the camera library it drives into a wine
# prefix the way an installation does, so that wine's Data Source Manager
# (twain_32.dll) finds and loads the source.
#
# Wine's manager looks only at C:\windows\twain_32\sane.ds and gphoto2.ds
# (twain_64 for its 64-bit manager, which loads 64-bit sources): the source
# goes in as sane.ds, and the prefix's DLL overrides make wine load that
# file (native) and hide its built-in gphoto2 source. The registry then gets
# the values the maker's installation writes: HKLM "Software\Ardentis"
# Company, and under "Software\<company>\Settings" SdkPath (the folder of
# VXCAMSDK.dll) and, when given, Language, in the registry view of the
# source's word size.
#
# usage: wine-twain-prefix.sh --ds FILE [--camera-lib FILE | --sdk-path WINDIR]
#                             [--prefix DIR] [--company NAME] [--language TEXT]
#                             [--no-registry] [--wine PROGRAM]
#   --prefix      the wine prefix (default: $WINEPREFIX); created when missing
#   --camera-lib  VXCAMSDK.dll to copy into C:\Program Files\<company>\VXCAMSDK
#   --sdk-path    a Windows folder that already holds VXCAMSDK.dll
#   --no-registry install the files and overrides only
#   --wine        runs wine in the prefix (default: wine; a build's wine-run
#                 creates the prefix of the build's word size)
#
# Run without an X display, the script returns once the prefix's wine server
# has ended (after every other program in the prefix), so that programs run
# under xvfb-run afterwards find a server with their display.
#
# Processes started in the prefix afterwards should also carry
# WINEDLLOVERRIDES="sane.ds=n;gphoto2.ds=d" (as the tests do), so that an
# override from the environment cannot shadow the prefix's own.
set -eu

usage() {
  sed -n '/^# usage:/,/^# Processes/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}

ds="" camera_lib="" sdk_path="" prefix="${WINEPREFIX:-}" company="Vexelor" language="" registry=1 wine=wine
while [ $# -gt 0 ]; do
  case "$1" in
    --ds) [ $# -ge 2 ] || usage; ds="$2"; shift 2 ;;
    --camera-lib) [ $# -ge 2 ] || usage; camera_lib="$2"; shift 2 ;;
    --sdk-path) [ $# -ge 2 ] || usage; sdk_path="$2"; shift 2 ;;
    --prefix) [ $# -ge 2 ] || usage; prefix="$2"; shift 2 ;;
    --company) [ $# -ge 2 ] || usage; company="$2"; shift 2 ;;
    --language) [ $# -ge 2 ] || usage; language="$2"; shift 2 ;;
    --no-registry) registry=0; shift ;;
    --wine) [ $# -ge 2 ] || usage; wine="$2"; shift 2 ;;
    *) usage ;;
  esac
done
[ -n "$ds" ] && [ -n "$prefix" ] || usage
[ -f "$ds" ] || { echo "wine-twain-prefix: no data source at $ds" >&2; exit 1; }
[ -z "$camera_lib" ] || [ -f "$camera_lib" ] || { echo "wine-twain-prefix: no camera library at $camera_lib" >&2; exit 1; }
# The company names a registry key and a folder: keep it to a plain name.
case "$company" in
  ""|*[!A-Za-z0-9._-]*) echo "wine-twain-prefix: company must be a plain name: $company" >&2; exit 1 ;;
esac
# The source's word size, from the machine field of its PE header (0x8664: x86_64).
pe_header=$(od -An -tu4 -j60 -N4 "$ds" | tr -d ' ')
case "$(od -An -tx2 -j$((pe_header + 4)) -N2 "$ds" | tr -d ' ')" in
  8664) bits=64 ;;
  *) bits=32 ;;
esac
export WINEARCH="${WINEARCH:-win$bits}"  # a 32-bit source runs in a pure 32-bit prefix

WINEPREFIX="$prefix"
WINEDEBUG="${WINEDEBUG:--all}"
WINEDLLOVERRIDES="mscoree,mshtml=;sane.ds=n;gphoto2.ds=d"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES

if [ "$wine" = wine ] && [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  flock "$WINEPREFIX.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1; wineserver -w; }'
fi

reg_add() {
  "$wine" reg add "$@" /reg:$bits /f >/dev/null
}

# First the overrides: another wine program creates the prefix on this first use.
reg_add 'HKCU\Software\Wine\DllOverrides' /v sane.ds /t REG_SZ /d native
reg_add 'HKCU\Software\Wine\DllOverrides' /v gphoto2.ds /t REG_SZ /d ""

windows="$WINEPREFIX/drive_c/windows"
mkdir -p "$windows/twain_$bits"
cp -f "$ds" "$windows/twain_$bits/sane.ds"

if [ -n "$camera_lib" ]; then
  sdk_dir="$WINEPREFIX/drive_c/Program Files/$company/VXCAMSDK"
  mkdir -p "$sdk_dir"
  cp -f "$camera_lib" "$sdk_dir/VXCAMSDK.dll"
  sdk_path="C:\\Program Files\\$company\\VXCAMSDK"
fi

if [ "$registry" -eq 1 ]; then
  reg_add 'HKLM\Software\Ardentis' /v Company /t REG_SZ /d "$company"
  if [ -n "$sdk_path" ]; then
    reg_add "HKLM\\Software\\$company\\Settings" /v SdkPath /t REG_SZ /d "$sdk_path"
  fi
  if [ -n "$language" ]; then
    reg_add "HKLM\\Software\\$company\\Settings" /v Language /t REG_SZ /d "$language"
  fi
fi
# A wine server started without an X display keeps a desktop without one, and
# while it runs, programs started under a display (xvfb-run) can create no
# window. Without a display the commands above started such a server: its end
# is waited for, so that the prefix is ready for the next program.
if [ -z "${DISPLAY:-}" ]; then
  wineserver -w
fi
echo "wine-twain-prefix: $(basename "$ds") installed as sane.ds in $WINEPREFIX${sdk_path:+ (SdkPath $sdk_path)}"
