#!/usr/bin/env bash
# The frame-cost benchmark: builds the library, the simulated headset and the
# benchmark, and runs it under Wine on a private virtual display (4096 x 3072, so
# that Wine does not clip the largest eye windows). One run measures eye windows of
# 640 x 720, 1344 x 1600 (the headset's texture) and 2016 x 2240 (1.5 x
# supersampling, scaled down to fit), unless sizes are given. Prints its figures.
#
#   scripts/bench.sh [build-dir] [-- [--size WxH]... [--frames N] [--json]]
#                                                       (default build dir: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
if [ $# -gt 0 ] && [ "$1" != "--" ]; then build="$(mkdir -p "$1" && cd "$1" && pwd)"; shift; fi
[ "${1:-}" = "--" ] && shift

for tool in wine Xvfb cmake; do
  command -v "$tool" >/dev/null 2>&1 || { echo "bench: '$tool' is missing: run scripts/install-deps.sh" >&2; exit 1; }
done
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" >/dev/null
cmake --build "$build" -j"$(nproc)" --target zarnik_bench >/dev/null

testbed="$build/testbed-bench"
# The simulated headset, found as a developer's runtime is: through LIBOVR_DLL_DIR.
export LIBOVR_DLL_DIR="Z:${build//\//\\}\\runtime"
trap '"$root/scripts/wine-run.sh" --testbed "$testbed" --stop >/dev/null 2>&1 || true' EXIT
case " $* " in
  *" --size "*) ;;
  *) set -- --size 640x720 --size 1344x1600 --size 2016x2240 "$@" ;;
esac
"$root/scripts/wine-run.sh" --testbed "$testbed" --timeout 1800 "$build/bin/zarnik_bench.exe" "$@"
