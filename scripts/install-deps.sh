#!/bin/sh
# Installs what building and testing needs on Debian 12: the 32-bit mingw-w64
# cross compiler, wine with its 32-bit part, Xvfb, CMake, Ninja, GoogleTest,
# Google Benchmark and clang with libFuzzer.
set -eu
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
PACKAGES="g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386 xvfb xauth x11-utils xdotool imagemagick
  fonts-wqy-microhei cmake ninja-build googletest libbenchmark-dev clang libclang-rt-14-dev libfuzzer-14-dev g++"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
case " $(dpkg --print-foreign-architectures | tr '\n' ' ') " in
  *" i386 "*) ;;
  *) $SUDO dpkg --add-architecture i386 ;;
esac
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
