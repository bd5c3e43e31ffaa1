#!/usr/bin/env bash
# The demo's script gives the same pictures from both builds of the library: the
# x86 zarnik_demo.exe of the x86 build folder (in its 32-bit test bed) and the x64
# one of this folder (in its 64-bit test bed), each against its own simulated
# headset, write the same key frames and contact sheet, pixel for pixel.
#
#   test_demo_architectures.sh SOURCE_DIR X64_BUILD_DIR
set -euo pipefail
src="$1"
build="$2"
. "$src/scripts/lib.sh"
x86_build="${build%-x64}"
if [ "$x86_build" = "$build" ] || [ "$(zarnik_build_arch "$x86_build")" != x86 ] ||
   [ ! -f "$x86_build/bin/zarnik_demo.exe" ]; then
  echo "FAILED: the x86 build folder $x86_build is not built (scripts/test.sh builds both)"
  exit 1
fi
work="$build/tests/demo/architectures"
rm -rf "$work"
mkdir -p "$work"

run() { # architecture, build folder
  local status=0
  (cd "$work" && LIBOVR_DLL_DIR="$(zarnik_runtime_dir_windows "$2")" \
     "$src/scripts/wine-run.sh" --testbed "$2/testbed" --keep --timeout 240 --silence 30 \
     "$2/bin/zarnik_demo.exe" --out "$1" --frames 24 --eye 168x200 >"$1.log" 2>&1 </dev/null) || status=$?
  if [ "$status" -ne 0 ] || ! grep -q "quitVR called in frame 24" "$work/$1/summary.txt"; then
    echo "FAILED: the $1 run ended with status $status"
    cat "$work/$1.log"
    exit 1
  fi
}
run x86 "$x86_build"
run x64 "$build"

names="$(cd "$work/x86/raw" && ls)"
[ "$names" = "$(cd "$work/x64/raw" && ls)" ] && [ "$(echo "$names" | wc -l)" -eq 11 ] ||
  { echo "FAILED: the runs wrote different pictures: $(echo $names) / $(cd "$work/x64/raw" && echo *)"; exit 1; }
failed=0
for name in $names; do
  if cmp -s "$work/x86/raw/$name" "$work/x64/raw/$name"; then
    echo "$name: the same"
  else
    echo "FAILED: $name differs between the x86 and the x64 library"
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "PASSED: the demo's pictures are the same from both architectures"
