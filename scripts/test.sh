#!/usr/bin/env bash
# From a fresh Debian 12 machine to a full test run: installs what is missing,
# builds the DLL, the simulated headset and the tests, runs every test under Wine,
# then the short fuzzing runs of the driver-string parsers.
#
#   scripts/test.sh [build-dir]        (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" >/dev/null
cmake --build "$build" -j"$(nproc)"

status=0
ctest --test-dir "$build" -j"$(nproc)" --output-on-failure || status=$?
"$root/scripts/wine-run.sh" --testbed "$build/testbed" --stop || true

if [ -x "$root/scripts/fuzz.sh" ]; then
  "$root/scripts/fuzz.sh" "$build/fuzz" || status=$?
fi
exit "$status"
