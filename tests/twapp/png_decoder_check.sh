#!/bin/sh
# The tool's PNG files as another decoder reads them: ImageMagick must read
# every sample without a complaint, with the size and the very pixels that
# were written.
#
# usage: png_decoder_check.sh WINE_RUN PNG_SAMPLES_EXE FOLDER
# Exit 77 (skipped) when ImageMagick is not installed.
set -eu
wine_run="$1" samples_exe="$2" folder="$3"
if ! command -v convert >/dev/null 2>&1 || ! command -v identify >/dev/null 2>&1; then
  echo "skipped: ImageMagick (convert, identify) is not installed; scripts/install-deps.sh installs it"
  exit 77
fi
rm -rf "$folder"
mkdir -p "$folder"
# Wine hands arguments over as they are: the folder as a path of wine's Z: drive.
"$wine_run" "$samples_exe" "Z:$folder" > "$folder/list.txt"
tr -d '\r' < "$folder/list.txt" > "$folder/samples.txt"
[ -s "$folder/samples.txt" ] || { echo "png_samples listed no file" >&2; exit 1; }
failed=0 checked=0
while read -r png; do
  name="${png%.png}"
  checked=$((checked + 1))
  size="$(identify -format '%w %h' "$folder/$png" 2> "$folder/$name.identify.err")" || size=""
  if [ "$size" != "$(cat "$folder/$name.size")" ] || [ -s "$folder/$name.identify.err" ]; then
    echo "FAIL $png: identify says '$size' for $(cat "$folder/$name.size"): $(cat "$folder/$name.identify.err")"
    failed=$((failed + 1))
    continue
  fi
  if ! convert "$folder/$png" -depth 8 "rgb:$folder/$name.decoded" 2> "$folder/$name.convert.err" ||
      [ -s "$folder/$name.convert.err" ]; then
    echo "FAIL $png: convert: $(cat "$folder/$name.convert.err")"
    failed=$((failed + 1))
    continue
  fi
  if ! cmp -s "$folder/$name.decoded" "$folder/$name.rgb"; then
    echo "FAIL $png: the decoded pixels differ from those written ($(cmp "$folder/$name.decoded" "$folder/$name.rgb" 2>&1 | head -1))"
    failed=$((failed + 1))
    continue
  fi
  echo "ok   $png: $size, $(stat -c %s "$folder/$png") bytes for $(stat -c %s "$folder/$name.rgb") bytes of pixels"
done < "$folder/samples.txt"
echo "$((checked - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
