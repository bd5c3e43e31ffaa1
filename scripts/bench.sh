#!/usr/bin/env bash
# The frame-cost benchmark: builds the library, the simulated headset and the
# benchmark, and runs it under Wine on a private virtual display (4096 x 3072, so
# that Wine does not clip the 1344 x 1600 eye windows). Prints its figures.
#
#   scripts/bench.sh [build-dir] [-- --frames N]        (default build dir: build)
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
"$root/scripts/wine-run.sh" --testbed "$testbed" --timeout 900 "$build/bin/zarnik_bench.exe" "$@"
