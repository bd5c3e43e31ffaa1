#!/usr/bin/env bash
# The check of the runtime seam and of GL's layer (check_runtime_seam.sh) against
# libraries that each break a rule once.
#
#   NM=<the architecture's nm> test_build_seam_check.sh GL_CALL GL_TABLE_CALL RUNTIME_CALL
set -u
check_script="$(dirname "$0")/check_runtime_seam.sh"
failures=0
expect() { # name, expected status (pass|fail), text the output must hold, check arguments...
  local name="$1" expected="$2" text="$3"
  shift 3
  local output status
  output=$(bash "$check_script" "$@" 2>&1)
  status=$?
  if { [ "$expected" = pass ] && [ $status -eq 0 ]; } ||
     { [ "$expected" = fail ] && [ $status -ne 0 ] && [[ "$output" == *"$text"* ]]; }; then
    echo "[ PASS ] $name"
  else
    echo "[ FAIL ] $name"; echo "$output" | sed 's/^/  /'
    failures=$((failures + 1))
  fi
}
expect "a GL call outside gl/ is refused" fail "glBindTexture" "$1"
expect "a GL call in gl/ is accepted" pass "" --gl "$1"
expect "a call through the GL function table outside gl/ is refused" fail "currentGlFunctionTable" "$2"
expect "a runtime entry called above the seam is refused" fail "ovr_Initialize" "$3"
expect "a runtime entry called from gl/ is refused" fail "ovr_Initialize" --gl "$3"
# The 32-bit nm reads no x64 object, and would see no call in one: that is refused.
# (The x64 nm reads x86 objects as well, so the x86 tree has no such case.)
if [[ "$NM" == *x86_64* ]]; then
  NM="${NM/x86_64/i686}" expect "a library the nm cannot read is refused" fail "cannot be read" "$3"
fi
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
