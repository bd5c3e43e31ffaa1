#!/usr/bin/env bash
# Stops the display and Wine server of every test bed in a build folder (the tests'
# own, the runtime-search test's, the demo's, the benchmark's, ...), naming each one
# that had a display running.
#
#   scripts/stop.sh [-B BUILD_DIR] [--arch x86|x64|both]   (default: both, build and build-x64)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
zarnik_take_builds build both "$@"
if [ ${#zarnik_args[@]} -gt 0 ]; then
  echo "usage: scripts/stop.sh [-B BUILD_DIR] [--arch x86|x64|both]" >&2
  exit 2
fi
for build in "${zarnik_builds[@]}"; do
  running=()
  while IFS= read -r bed; do
    [ ! -f "$bed/xvfb.pid" ] || running+=("$bed")
  done < <(zarnik_testbeds "$build")
  zarnik_stop_testbeds "$build"
  if [ ${#running[@]} -eq 0 ]; then
    echo "stop: no test bed was running in $build"
  else
    printf 'stop: stopped %s\n' "${running[@]}"
  fi
done
