#!/usr/bin/env bash
# Stops the display and Wine server of every test bed in a build folder (the tests'
# own, the runtime-search test's, the demo's, the benchmark's, ...), naming each.
#
#   scripts/stop.sh [-B BUILD_DIR]        (default: build)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
zarnik_take_build_dir build "$@"
if [ ${#zarnik_args[@]} -gt 0 ]; then
  echo "usage: scripts/stop.sh [-B BUILD_DIR]" >&2
  exit 2
fi
beds="$(zarnik_testbeds "$zarnik_build")"
if [ -z "$beds" ]; then
  echo "stop: no test bed in $zarnik_build"
  exit 0
fi
zarnik_stop_testbeds "$zarnik_build"
sed 's/^/stop: stopped /' <<<"$beds"
