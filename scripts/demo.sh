#!/usr/bin/env bash
# The sample host in the simulated headset, from a fresh Debian 12 machine: installs
# what is missing, builds the library, the simulated headset and the demo, runs the
# demo under Wine on a private virtual display, turns the headset's view into PNG
# pictures and prints where they are.
#
#   scripts/demo.sh [-B BUILD_DIR] [--arch x86|x64|both] [-- demo options: --out DIR --frames N
#                                    --eye WIDTHxHEIGHT --runtime libovr|openxr|auto]
#   scripts/demo.sh --help
#
# --arch both (the default) runs the demo once for each architecture, x86 from
# build and x64 from build-x64: the same script gives the same pictures from both.
# --runtime openxr plays the script on the OpenXR backend: the simulated OpenXR
# runtime is registered as the active runtime of the demo's Wine prefix first.
#
# Pictures: <out>/pictures/*.png (key frames and contact-sheet.png); summary:
# <out>/summary.txt. Default out: <build>/demo-out, the build folder's own; an out
# given for both architectures gets a folder for each, <out>/x86 and <out>/x64.
# The last run's pictures and summary are replaced only by a run that made new ones.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
zarnik_take_builds build both "$@"
set -- ${zarnik_args[@]+"${zarnik_args[@]}"}
usage_text() {
  echo "usage: scripts/demo.sh [-B BUILD_DIR] [--arch x86|x64|both] [-- demo options: --out DIR --frames N" \
       "--eye WIDTHxHEIGHT --runtime libovr|openxr|auto]"
  echo "  --frames N            at least 12 (default 216: the script's own length)"
  echo "  --eye WIDTHxHEIGHT    the eye windows' size, each 16 to 2000 (default 672x800)"
}
usage() {
  echo "demo: $*" >&2
  usage_text >&2
  exit 2
}
case "${1:-}" in
  "") ;;
  --) shift ;;
  -h | --help) usage_text; exit 0 ;;
  *) usage "unknown option $1 (the demo's options go after --)" ;;
esac
build="$zarnik_build"

fail() { echo "demo: $*" >&2; exit 1; }
# What a run that made no pictures says of the last run's.
kept() { if [ -d "$out/pictures" ]; then echo "; the last pictures in $out are kept"; fi; }

# The script reads what the demo writes, so it takes --out itself; the demo's other
# options are the demo's to check.
out="$build/demo-out"
demo_args=()
openxr=0
# Every option is checked here, before anything is built, with the demo's own rules.
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) usage_text; exit 0 ;;
    --out | --frames | --eye | --runtime) [ $# -ge 2 ] || usage "missing value after $1" ;;
    *) usage "unknown option $1" ;;
  esac
  case "$1" in
    --out) out="$2" ;;
    --frames) [[ "$2" =~ ^[0-9]{1,9}$ ]] && [ "$2" -ge 12 ] || usage "--frames takes a number of at least 12" ;;
    --eye)
      [[ "$2" =~ ^([0-9]{1,4})x([0-9]{1,4})$ ]] && [ "${BASH_REMATCH[1]}" -ge 16 ] && [ "${BASH_REMATCH[1]}" -le 2000 ] &&
        [ "${BASH_REMATCH[2]}" -ge 16 ] && [ "${BASH_REMATCH[2]}" -le 2000 ] ||
        usage "--eye takes WIDTHxHEIGHT, each 16 to 2000"
      ;;
    --runtime)
      case "$2" in
        openxr) openxr=1 ;;
        libovr | auto) ;;
        *) usage "--runtime takes libovr, openxr or auto" ;;
      esac
      ;;
  esac
  [ "$1" = --out ] || demo_args+=("$1" "$2")
  shift 2
done
out="$(realpath -m -- "$out")"

if [ ${#zarnik_arches[@]} -gt 1 ]; then
  status=0
  for i in "${!zarnik_arches[@]}"; do
    arch="${zarnik_arches[$i]}"
    each_out="${zarnik_builds[$i]}/demo-out"
    [ "$out" = "$build/demo-out" ] || each_out="$out/$arch"
    echo "== demo, $arch (${zarnik_builds[$i]})"
    "$0" --arch "$arch" -B "${zarnik_builds[$i]}" -- --out "$each_out" ${demo_args[@]+"${demo_args[@]}"} || status=$?
  done
  exit "$status"
fi
arch="$zarnik_arch"

echo "== set-up (scripts/install-deps.sh)"
"$zarnik_root/scripts/install-deps.sh"
for tool in wine Xvfb cmake; do
  command -v "$tool" >/dev/null 2>&1 || fail "'$tool' is still missing after scripts/install-deps.sh"
done
# The build machine's own C++ compiler: g++ if there is one, else the clang that
# scripts/install-deps.sh installs.
native_cxx="$(command -v g++ || command -v clang++ || true)"
[ -n "$native_cxx" ] || fail "no native C++ compiler (g++ or clang++) for the PNG converter"

zarnik_configure "$build" --arch "$arch"
zarnik_build "$build" zarnik_demo
# The PNG converter runs natively: Debian has no MinGW build of libpng.
converter="$build/native/ppm_to_png"
mkdir -p "$build/native"
if [ ! -x "$converter" ] || [ "$zarnik_root/demo/pictures/ppm_to_png.cpp" -nt "$converter" ]; then
  "$native_cxx" -O2 -std=c++17 "$zarnik_root/demo/pictures/ppm_to_png.cpp" -lpng -o "$converter" ||
    fail "cannot build the PNG converter (is libpng-dev installed?)"
fi

# The run writes into a folder of its own beside the last run's pictures, which stay
# until there are new ones to put in their place.
testbed="$build/testbed-demo"
mkdir -p "$out"
run="$(mktemp -d "$out/.run.XXXXXX")"
cleanup() {
  "$zarnik_root/scripts/wine-run.sh" --testbed "$testbed" --stop >/dev/null 2>&1 || true
  rm -rf "$run"
}
trap cleanup EXIT
# The simulated headset, found as a developer's runtime is: through LIBOVR_DLL_DIR.
export LIBOVR_DLL_DIR="$(zarnik_runtime_dir_windows "$build")"
# The simulated OpenXR runtime, found as a real one is: the prefix's active runtime.
if [ "$openxr" -eq 1 ]; then
  bash "$zarnik_root/simxr/register.sh" "$testbed" "$build/simxr/zarnik_simxr.json" \
    "$build/openxr-sdk/build/src/api_layers/XrApiLayer_core_validation.json" >/dev/null ||
    fail "cannot register the simulated OpenXR runtime in $testbed"
fi

if [ -d "$testbed/prefix" ]; then
  echo "== run (Wine on a private Xvfb display)"
else
  echo "== run (Wine on a private Xvfb display; this first run also prepares a Wine prefix)"
fi
status=0
# --keep: the display is still there to be asked about when the demo fails; the
# clean-up above stops it.
(cd "$run" && "$zarnik_root/scripts/wine-run.sh" --testbed "$testbed" --keep --timeout 900 \
   "$build/bin/zarnik_demo.exe" --out . ${demo_args[@]+"${demo_args[@]}"}) || status=$?
# Status 2: the demo refused its options (it says which) and ran nothing.
if [ "$status" -eq 2 ]; then
  echo "demo: nothing was run$(kept)" >&2
  exit 2
fi
shopt -s nullglob
raw=("$run"/raw/*.ppm)
if [ "$status" -ne 0 ]; then
  if [ ! -f "$testbed/xvfb.pid" ] || ! kill -0 "$(cat "$testbed/xvfb.pid" 2>/dev/null)" 2>/dev/null; then
    echo "demo: the virtual display (Xvfb) is not running; the end of its log $testbed/xvfb.log:" >&2
    if [ -s "$testbed/xvfb.log" ]; then tail -n 5 "$testbed/xvfb.log" >&2; else echo "  (empty)" >&2; fi
  fi
  [ "$status" -eq 124 ] && fail "the demo did not finish in time and was stopped$(kept)"
  [ ${#raw[@]} -gt 0 ] || fail "the demo failed (status $status) before writing any picture$(kept)"
  echo "demo: the demo ended with status $status; converting the ${#raw[@]} pictures it wrote" >&2
fi
[ ${#raw[@]} -gt 0 ] || fail "the demo wrote no pictures$(kept)"
mkdir -p "$run/pictures"
pairs=()
for f in "${raw[@]}"; do pairs+=("$f" "$run/pictures/$(basename "${f%.ppm}").png"); done
"$converter" "${pairs[@]}"

# The new run's pictures and summary replace the last run's, together.
rm -rf "$out/pictures" "$out/summary.txt"
mv "$run/pictures" "$out/pictures"
[ ! -f "$run/summary.txt" ] || mv "$run/summary.txt" "$out/summary.txt"

echo
echo "The headset's view, both eyes side by side:"
for f in "$out"/pictures/*.png; do echo "  $f"; done
if [ -f "$out/summary.txt" ]; then echo "Summary: $out/summary.txt"; fi
exit "$status"
