#!/usr/bin/env bash
# The test bed's own guard against hangs: a program that writes nothing for its
# silence bound is stopped and shown with its threads' stacks, a program that
# ends while a process it started still holds its output fails and names it, and
# one that fails without a word is named with its status.
#
#   test_testbed_watchdog.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
run="$1/scripts/wine-run.sh"
testbed="$2/testbed"
out="$2/tests/testbed/watchdog"
rm -rf "$out"
mkdir -p "$out"
failed=0
expect() { grep -q -- "$2" "$1" || { echo "FAILED: no '$2' in:"; sed 's/^/    /' "$1"; failed=1; }; }

# ping waits a second between its echoes, silently with its output discarded.
"$run" --testbed "$testbed" --keep --silence 2 cmd.exe /c "echo waiting & ping -n 60 127.0.0.1 >nul" \
  >"$out/silent.out" 2>"$out/silent.err"
status=$?
[ "$status" -eq 124 ] || { echo "FAILED: a silent program ended with status $status, not 124"; failed=1; }
expect "$out/silent.err" "wine-run: 'cmd.exe' wrote nothing for 2s and was stopped. Its last output:"
expect "$out/silent.err" "    waiting"
expect "$out/silent.err" "Wine's threads of process"
expect "$out/silent.err" "Backtrace:"

"$run" --testbed "$testbed" --keep --silence 30 cmd.exe /c "start /b ping -n 60 127.0.0.1 & echo started" \
  >"$out/left.out" 2>"$out/left.err"
status=$?
[ "$status" -eq 1 ] || { echo "FAILED: a program that left a process behind ended with status $status, not 1"; failed=1; }
expect "$out/left.err" "wine-run: 'cmd.exe' ended, but processes it started still have its output open: ping.exe"

"$run" --testbed "$testbed" --keep --silence 30 cmd.exe /c "exit 5" >"$out/mute.out" 2>"$out/mute.err"
status=$?
[ "$status" -eq 5 ] || { echo "FAILED: a program that ended with status 5 made the run end with $status"; failed=1; }
expect "$out/mute.err" "wine-run: 'cmd.exe' ended with status 5 and wrote nothing"

[ "$failed" -eq 0 ] && echo "PASSED: the silent program and the one that left a process behind were both stopped, the mute one named"
exit "$failed"
