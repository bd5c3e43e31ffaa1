#!/usr/bin/env bash
# The sample host in the simulated headset, from a fresh Debian 12 machine: installs
# what is missing, builds the library, the simulated headset and the demo, runs the
# demo under Wine on a private virtual display, turns the headset's view into PNG
# pictures and prints where they are.
#
#   scripts/demo.sh [build-dir] [-- demo options: --out DIR --frames N --eye WIDTHxHEIGHT]
#
# Pictures: <out>/pictures/*.png (key frames and contact-sheet.png); summary:
# <out>/summary.txt. Default build dir: build; default out: <build-dir>/demo.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
if [ $# -gt 0 ] && [ "$1" != "--" ]; then build="$(mkdir -p "$1" && cd "$1" && pwd)"; shift; fi
[ "${1:-}" = "--" ] && shift

fail() { echo "demo: $*" >&2; exit 1; }

# The script reads what the demo writes, so it takes --out itself and hands the
# demo the absolute folder.
out="$build/demo"
demo_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --out) [ $# -ge 2 ] || fail "--out takes a folder"; out="$2"; shift 2 ;;
    *) demo_args+=("$1"); shift ;;
  esac
done
out="$(mkdir -p "$out" && cd "$out" && pwd)"

echo "== set-up (scripts/install-deps.sh)"
"$root/scripts/install-deps.sh"
for tool in wine Xvfb cmake; do
  command -v "$tool" >/dev/null 2>&1 || fail "'$tool' is still missing after scripts/install-deps.sh"
done
# The build machine's own C++ compiler: g++ if there is one, else the clang that
# scripts/install-deps.sh installs.
native_cxx="$(command -v g++ || command -v clang++ || true)"
[ -n "$native_cxx" ] || fail "no native C++ compiler (g++ or clang++) for the PNG converter"

echo "== build ($build; a few minutes the first time)"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" >/dev/null
cmake --build "$build" -j"$(nproc)" --target zarnik_demo >/dev/null
# The PNG converter runs natively: Debian has no MinGW build of libpng.
converter="$build/native/ppm_to_png"
mkdir -p "$build/native"
if [ ! -x "$converter" ] || [ "$root/demo/pictures/ppm_to_png.cpp" -nt "$converter" ]; then
  "$native_cxx" -O2 -std=c++17 "$root/demo/pictures/ppm_to_png.cpp" -lpng -o "$converter" ||
    fail "cannot build the PNG converter (is libpng-dev installed?)"
fi

testbed="$build/testbed-demo"
rm -rf "$out/raw" "$out/pictures"
mkdir -p "$out/pictures"
# The simulated headset, found as a developer's runtime is: through LIBOVR_DLL_DIR.
export LIBOVR_DLL_DIR="Z:${build//\//\\}\\runtime"
stop_testbed() { "$root/scripts/wine-run.sh" --testbed "$testbed" --stop >/dev/null 2>&1 || true; }
trap stop_testbed EXIT

if [ -d "$testbed/prefix" ]; then
  echo "== run (Wine on a private Xvfb display)"
else
  echo "== run (Wine on a private Xvfb display; this first run also prepares a Wine prefix)"
fi
status=0
(cd "$out" && "$root/scripts/wine-run.sh" --testbed "$testbed" --timeout 900 \
   "$build/bin/zarnik_demo.exe" --out . ${demo_args[@]+"${demo_args[@]}"}) || status=$?
shopt -s nullglob
raw=("$out"/raw/*.ppm)
if [ "$status" -ne 0 ]; then
  if [ ! -f "$testbed/xvfb.pid" ] || ! kill -0 "$(cat "$testbed/xvfb.pid" 2>/dev/null)" 2>/dev/null; then
    echo "demo: the virtual display (Xvfb) is not running; the end of its log $testbed/xvfb.log:" >&2
    if [ -s "$testbed/xvfb.log" ]; then tail -n 5 "$testbed/xvfb.log" >&2; else echo "  (empty)" >&2; fi
  fi
  [ "$status" -eq 124 ] && fail "the demo did not finish in time and was stopped"
  [ ${#raw[@]} -gt 0 ] || fail "the demo failed (status $status) before writing any picture"
  echo "demo: the demo ended with status $status; converting the ${#raw[@]} pictures it wrote" >&2
fi
[ ${#raw[@]} -gt 0 ] || fail "no pictures in $out/raw"
pairs=()
for f in "${raw[@]}"; do pairs+=("$f" "$out/pictures/$(basename "${f%.ppm}").png"); done
"$converter" "${pairs[@]}"
rm -rf "$out/raw"

echo
echo "The headset's view, both eyes side by side:"
for f in "$out"/pictures/*.png; do echo "  $f"; done
echo "Summary: $out/summary.txt"
exit "$status"
