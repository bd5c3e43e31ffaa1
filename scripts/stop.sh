#!/usr/bin/env bash
# Stops the display and Wine server of every test bed in a build folder (the tests'
# own, the runtime-search test's, the demo's, the benchmark's, ...), naming each one
# that had a display running.
#
#   scripts/stop.sh [-B BUILD_DIR]        (default: build)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
zarnik_take_build_dir build "$@"
if [ ${#zarnik_args[@]} -gt 0 ]; then
  echo "usage: scripts/stop.sh [-B BUILD_DIR]" >&2
  exit 2
fi
running=()
while IFS= read -r bed; do
  [ ! -f "$bed/xvfb.pid" ] || running+=("$bed")
done < <(zarnik_testbeds "$zarnik_build")
zarnik_stop_testbeds "$zarnik_build"
if [ ${#running[@]} -eq 0 ]; then
  echo "stop: no test bed was running in $zarnik_build"
else
  printf 'stop: stopped %s\n' "${running[@]}"
fi
