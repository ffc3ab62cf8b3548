# Shell functions of the benchmarks that run through the Working Group's
# manager: sourced, with `build` and `root` set.

# The word size of the build's source, from the machine field of its PE
# header (0x8664: x86_64): sets `ds`, `bits` and `manager`.
source_word_size() {
  ds="$build/twain/vexelor.ds"
  pe_header=$(od -An -tu4 -j60 -N4 "$ds" | tr -d ' ')
  case "$(od -An -tx2 -j$((pe_header + 4)) -N2 "$ds" | tr -d ' ')" in
    8664) bits=64 ;;
    *) bits=32 ;;
  esac
  manager="$build/twaindsm/win$bits/TWAINDSM.dll"
}

# Installs the build's source and the stand-in into PREFIX as a setup program
# would, wine's own sources left switched off; sets `folder`, the source's.
install_alone() {
  sh "$root/scripts/wine-twain-prefix.sh" --prefix "$1" --ds "$ds" --camera-lib "$build/simcam/VXCAMSDK.dll" \
    --wine "$build/wine-run" >/dev/null
  rm -f "$1/drive_c/windows/twain_$bits/sane.ds"
  folder="$1/drive_c/windows/twain_$bits/Vexelor"
}

to_windows() { printf 'Z:%s' "$1" | tr '/' '\\'; }
