#!/usr/bin/env bash
# The check of the runtime seam and of GL's layer (check_runtime_seam.sh) against
# libraries that each break a rule once.
#
#   test_build_seam_check.sh GL_CALL GL_TABLE_CALL RUNTIME_CALL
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
# The names as either architecture spells them (x86 with a leading underscore).
expect "a GL call outside gl/ is refused" fail "glBindTexture" "$1"
expect "a GL call in gl/ is accepted" pass "" --gl "$1"
expect "a call through the GL function table outside gl/ is refused" fail "currentGlFunctionTable" "$2"
expect "a runtime entry called above the seam is refused" fail "ovr_Initialize" "$3"
expect "a runtime entry called from gl/ is refused" fail "ovr_Initialize" --gl "$3"
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
