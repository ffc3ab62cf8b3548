#!/bin/sh
# Installs what building and testing needs on Debian 12: the 32-bit mingw-w64
# cross compiler, wine with its 32-bit part, Xvfb, CMake, Ninja, GoogleTest,
# Google Benchmark, clang with libFuzzer, and zlib for mingw-w64 (twapp's PNG files).
set -eu
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
PACKAGES="g++-mingw-w64-i686 binutils-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine32:i386 wine64 xvfb xauth x11-utils xdotool imagemagick
  libz-mingw-w64-dev fonts-wqy-microhei nsis cmake ninja-build googletest libbenchmark-dev clang libclang-rt-14-dev libfuzzer-14-dev g++"
# One query for all of them: the check runs before every build and job.
# (It fails for a package Debian does not know yet, such as wine32:i386
# before i386 is added; the loop then lists that one as missing.)
installed=" $(dpkg-query -W -f='${binary:Package}=${Status} ' $PACKAGES 2>/dev/null || true) "
arch="$(dpkg --print-architecture)"  # the name that multi-arch packages are listed under
missing=""
for p in $PACKAGES; do
  case "$installed" in
    *" $p=install ok installed "*|*" $p:$arch=install ok installed "*) ;;
    *) missing="$missing $p" ;;
  esac
done
# The Chinese interface texts need a system code page of their language.
need_locales() {
  locales="$(locale -a 2>/dev/null)"
  for l in zh_CN.utf8 zh_TW.utf8; do printf '%s\n' "$locales" | grep -qx "$l" || return 0; done
  return 1
}
if [ -z "$missing" ]; then
  need_locales || exit 0
fi
case " $(dpkg --print-foreign-architectures | tr '\n' ' ') " in
  *" i386 "*) ;;
  *) $SUDO dpkg --add-architecture i386 ;;
esac
if [ -n "$missing" ]; then
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q $missing
fi

if need_locales; then
  dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q "install ok installed" || \
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q locales
  $SUDO sed -i 's/^# *\(zh_CN.UTF-8\)/\1/; s/^# *\(zh_TW.UTF-8\)/\1/' /etc/locale.gen
  $SUDO locale-gen >/dev/null
fi
