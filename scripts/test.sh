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

# The build's own lines and the compilers' notes go to a log; the terminal gets the
# progress, and the errors when there are any.
log="$build/build.log"
echo "== build ($build; full log: $log)"
show_progress() {
  local line shown=-1 percent
  while IFS= read -r line; do
    [[ "$line" =~ ^\[\ *([0-9]+)%\] ]] || continue
    percent=${BASH_REMATCH[1]}
    if [ -t 1 ]; then
      printf '\r  %3d%%' "$percent"
    elif [ $((percent / 25)) -gt "$shown" ]; then
      shown=$((percent / 25))
      echo "  $percent%"
    fi
  done
  if [ -t 1 ]; then echo; fi
}
set +e
cmake --build "$build" -j"$(nproc)" 2>&1 | tee "$log" | show_progress
build_status=${PIPESTATUS[0]}
set -e
if [ "$build_status" -ne 0 ]; then
  echo "test: the build failed; its errors (full log: $log):" >&2
  grep -E -A3 'error|Error [0-9]' "$log" | head -60 >&2 || tail -n 30 "$log" >&2
  exit "$build_status"
fi

status=0
# The short fuzzing runs of the driver-string readers come first, so that CTest's
# summary closes the output.
"$root/scripts/fuzz.sh" "$build/fuzz" || status=$?

ctest --test-dir "$build" -j"$(nproc)" --output-on-failure || status=$?
"$root/scripts/wine-run.sh" --testbed "$build/testbed" --stop >/dev/null 2>&1 || true
exit "$status"
