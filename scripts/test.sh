#!/usr/bin/env bash
# From a fresh Debian 12 machine to a full test run: installs what is missing,
# builds the DLL, the simulated headset and the tests, runs the short fuzzing runs
# of the driver-string parsers, then every test under Wine, and stops every test
# bed the tests started.
#
#   scripts/test.sh [-B BUILD_DIR] [-- ctest arguments]      (default: build)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
zarnik_take_build_dir build "$@"
set -- ${zarnik_args[@]+"${zarnik_args[@]}"}
case "${1:-}" in
  "") ;;
  --) shift ;;
  *) echo "usage: scripts/test.sh [-B BUILD_DIR] [-- ctest arguments]" >&2; exit 2 ;;
esac
build="$zarnik_build"

"$zarnik_root/scripts/install-deps.sh"
zarnik_configure "$build"
zarnik_build "$build"

# However the run ends, no display or Wine server of the build folder stays behind.
trap 'zarnik_stop_testbeds "$build" >/dev/null 2>&1 || true' EXIT
status=0
# The short fuzzing runs of the driver-string readers come first, so that CTest's
# summary closes the output.
"$zarnik_root/scripts/fuzz.sh" -B "$build" || status=$?

ctest --test-dir "$build" -j"$(nproc)" --output-on-failure "$@" || status=$?
exit "$status"
