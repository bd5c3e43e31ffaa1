#!/usr/bin/env bash
# From a fresh Debian 12 machine to a full test run: installs what is missing,
# builds the DLL, the simulated headset and the tests for each architecture (x86
# in build/, x64 in build-x64/), runs the short fuzzing runs of the driver-string
# parsers, then every test under Wine, one architecture after the other, and stops
# every test bed the tests started.
#
#   scripts/test.sh [-B BUILD_DIR] [--arch x86|x64|both] [-- ctest arguments]
#                                        (default: both, in build and build-x64)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
zarnik_take_builds build both "$@"
set -- ${zarnik_args[@]+"${zarnik_args[@]}"}
case "${1:-}" in
  "") ;;
  --) shift ;;
  *) echo "usage: scripts/test.sh [-B BUILD_DIR] [--arch x86|x64|both] [-- ctest arguments]" >&2; exit 2 ;;
esac

"$zarnik_root/scripts/install-deps.sh"
for i in "${!zarnik_arches[@]}"; do
  zarnik_configure "${zarnik_builds[$i]}" --arch "${zarnik_arches[$i]}"
  zarnik_build "${zarnik_builds[$i]}"
done

# However the run ends, no display or Wine server of the build folders stays behind.
stop_all() {
  local build
  for build in "${zarnik_builds[@]}"; do zarnik_stop_testbeds "$build" >/dev/null 2>&1 || true; done
}
trap stop_all EXIT
status=0
# The short fuzzing runs of the driver-string readers (native code, the same for
# both architectures) come first, so that CTest's summaries close the output.
"$zarnik_root/scripts/fuzz.sh" -B "$zarnik_build" || status=$?

# One architecture's tests after the other's: each suite loads the machine alone.
# A test that fails is run once more on its own, after the suite, and the run
# fails only if it fails again; its first failure stays in the output above. (A
# fresh test bed once ended a first test program with no output, on a loaded
# machine: wine-run.sh now makes the prefix before any program runs, under a server
# that stays, and names whatever step or program ends a run.)
for i in "${!zarnik_arches[@]}"; do
  echo "== tests, ${zarnik_arches[$i]} (${zarnik_builds[$i]})"
  if ! ctest --test-dir "${zarnik_builds[$i]}" -j"${CTEST_PARALLEL_LEVEL:-$(nproc)}" --output-on-failure "$@"; then
    echo "== tests that failed, once more, ${zarnik_arches[$i]} (${zarnik_builds[$i]})"
    ctest --test-dir "${zarnik_builds[$i]}" --rerun-failed --output-on-failure || status=$?
  fi
done
exit "$status"
