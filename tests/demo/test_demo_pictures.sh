#!/usr/bin/env bash
# The demo command's product: a short run of zarnik_demo.exe under Wine writes the
# headset's view, the native converter turns every picture into a PNG of the same
# size, and the summary says the run ended through quitVR.
#
#   test_demo_pictures.sh SOURCE_DIR BUILD_DIR        (status 77: skipped)
set -euo pipefail
src="$1"
build="$2"
work="$build/tests/demo/pictures"
rm -rf "$work"
mkdir -p "$work"

native_cxx="$(command -v g++ || command -v clang++ || true)"
if [ -z "$native_cxx" ] || [ ! -f /usr/include/png.h ]; then
  echo "SKIPPED: the native PNG converter needs g++ or clang++, and libpng-dev"
  exit 77
fi
"$native_cxx" -O2 -std=c++17 "$src/demo/pictures/ppm_to_png.cpp" -lpng -o "$work/ppm_to_png"

# The program's output goes to a file: Wine's services, started by the first program
# of a fresh test bed, keep the descriptors they inherit open.
status=0
(cd "$work" && "$src/scripts/wine-run.sh" --testbed "$build/testbed" --keep --timeout 240 --silence 30 \
   "$build/bin/zarnik_demo.exe" --out run --frames 24 --eye 168x200 >demo.log 2>&1 </dev/null) || status=$?
cat "$work/demo.log"
[ "$status" -eq 0 ] || { echo "FAILED: zarnik_demo.exe ended with status $status"; exit 1; }
grep -q "quitVR called in frame 24" "$work/run/summary.txt" || { echo "FAILED: the summary shows no quitVR"; exit 1; }
# The counts the summary gives agree with the script: 24 frames and the quit frame.
grep -q "frames run        25: 24 scripted and the one in which quit was asked" "$work/run/summary.txt" &&
  grep -q "a contact sheet of 24 frames" "$work/run/summary.txt" ||
  { echo "FAILED: the summary's frame counts:"; cat "$work/run/summary.txt"; exit 1; }

# Ten key frames and the contact sheet.
shopt -s nullglob
raw=("$work"/run/raw/*.ppm)
[ ${#raw[@]} -eq 11 ] || { echo "FAILED: ${#raw[@]} pictures instead of 11"; exit 1; }
[ -f "$work/run/raw/contact-sheet.ppm" ] || { echo "FAILED: no contact sheet"; exit 1; }

be32() { od -An -tu1 -j "$2" -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }
for ppm in "${raw[@]}"; do
  png="${ppm%.ppm}.png"
  "$work/ppm_to_png" "$ppm" "$png"
  signature="$(od -An -tx1 -N8 "$png" | tr -d ' \n')"
  [ "$signature" = "89504e470d0a1a0a" ] || { echo "FAILED: $png has no PNG signature"; exit 1; }
  read -r _ ppmWidth ppmHeight < <(head -c 64 "$ppm" | tr '\n' ' ' | awk '{ print $1, $2, $3 }')
  [ "$(be32 "$png" 16)" = "$ppmWidth" ] && [ "$(be32 "$png" 20)" = "$ppmHeight" ] ||
    { echo "FAILED: $png is not ${ppmWidth}x${ppmHeight}"; exit 1; }
done
# Both eyes of 168 x 200 side by side with a gap of 6.
read -r _ w h < <(head -c 64 "$work/run/raw/01-looking-ahead.ppm" | tr '\n' ' ' | awk '{ print $1, $2, $3 }')
[ "$w" = 342 ] && [ "$h" = 200 ] || { echo "FAILED: a key frame is ${w}x${h}, not 342x200"; exit 1; }
echo "PASSED: ${#raw[@]} pictures converted to PNG"
