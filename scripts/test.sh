#!/usr/bin/env bash
# From a fresh Debian 12 machine to a full test run: installs what is missing,
# builds the DLL, the simulated headset and the tests, runs the short fuzzing runs
# of the driver-string parsers, then every test under Wine.
#
#   scripts/test.sh [build-dir]        (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" >/dev/null
cmake --build "$build" -j"$(nproc)"

status=0
# The short fuzzing runs of the driver-string readers come first, so that CTest's
# summary closes the output.
"$root/scripts/fuzz.sh" "$build/fuzz" || status=$?

ctest --test-dir "$build" -j"$(nproc)" --output-on-failure || status=$?
"$root/scripts/wine-run.sh" --testbed "$build/testbed" --stop >/dev/null 2>&1 || true
exit "$status"
