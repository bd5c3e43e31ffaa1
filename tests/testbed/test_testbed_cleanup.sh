#!/usr/bin/env bash
# What a run leaves behind: nothing outside the build folder and no process. A
# program that is not there is named before any prefix is made; the live check run
# through wine-run.sh on a fresh test bed, with HOME and TMPDIR empty folders, stops
# its display and Wine server at its end and writes nothing into either; test beds
# kept with --keep stay up until scripts/stop.sh ends every test bed of the folder.
#
#   test_testbed_cleanup.sh SOURCE_DIR BUILD_DIR CHECK_EXE RUNTIME_DIR_WINDOWS
set -uo pipefail
src="$1"
build="$2"
run="$src/scripts/wine-run.sh"
work="$build/tests/testbed/cleanup"
leftovers_home="$work/home"
outside_tmp="$work/outside-tmp"
"$src/scripts/stop.sh" -B "$work" >/dev/null 2>&1
rm -rf "$work"
mkdir -p "$leftovers_home" "$outside_tmp" "$work/check"
failed=0
check() { # name, condition status
  if [ "$2" -eq 0 ]; then echo "[ PASS ] $1"; else echo "[ FAIL ] $1"; failed=1; fi
}
. "$src/tests/support/leftovers.sh"
# As a user's machine has it: Wine's own folder would go to TMPDIR.
as_user_tmp() { TMPDIR="$outside_tmp" as_user "$@"; }

# Missing programs: a folder that is not there, a file that is not in its folder.
while read -r program expected; do
  as_user_tmp "$run" --testbed "$work/bed-a" "$program" >"$work/missing.out" 2>&1
  status=$?
  check "$program: status 127 and says '$expected'" \
    "$([ "$status" -eq 127 ] && grep -qF "$expected" "$work/missing.out"; echo $?)"
  [ "$status" -eq 127 ] || cat "$work/missing.out"
done <<TABLE
$work/no/such/zarnik_check.exe there is no folder $work/no/such
$work/check/zarnik_check.exe $work/check holds no zarnik_check.exe
TABLE
check "no prefix was made for a missing program" "$([ ! -e "$work/bed-a/prefix" ]; echo $?)"

# The live check as README gives it, from a folder of its own with the programs and
# libraries of the check's folder, as a user unzips them.
cp "$(dirname "$3")"/*.exe "$(dirname "$3")"/*.dll "$work/check/"
LIBOVR_DLL_DIR="$4" as_user_tmp "$run" --testbed "$work/bed-a" "$work/check/zarnik_check.exe" --seconds 1 \
  >"$work/check.out" 2>&1 </dev/null
status=$?
check "the live check passes" "$([ "$status" -eq 0 ] && grep -qw 'PASS' "$work/check/zarnik-check.txt"; echo $?)"
[ "$status" -eq 0 ] || cat "$work/check.out"
check "and leaves no process behind" "$(no_process_left >&2; echo $?)"
check "and nothing in HOME (no menus, no shader cache)" "$(folder_empty "$leftovers_home" >&2; echo $?)"
check "and nothing in TMPDIR (Wine's server folder stays in the test bed)" "$(folder_empty "$outside_tmp" >&2; echo $?)"

# Kept test beds, one of them nested as the runtime-search test's is, then stop.sh.
as_user_tmp "$run" --testbed "$work/bed-a" --keep cmd.exe /c echo kept >/dev/null 2>&1 </dev/null
as_user_tmp "$run" --testbed "$work/tests/bed-b" --keep cmd.exe /c echo kept >/dev/null 2>&1 </dev/null
alive() { [ -f "$1/xvfb.pid" ] && kill -0 "$(cat "$1/xvfb.pid")" 2>/dev/null; }
check "--keep leaves both test beds' displays up" "$(alive "$work/bed-a" && alive "$work/tests/bed-b"; echo $?)"
as_user_tmp "$src/scripts/stop.sh" -B "$work" >"$work/stop.out" 2>&1
check "stop.sh names both test beds" \
  "$(grep -qx "stop: stopped $work/bed-a" "$work/stop.out" && grep -qx "stop: stopped $work/tests/bed-b" "$work/stop.out"; echo $?)"
check "and leaves no process behind" "$(no_process_left >&2; echo $?)"
check "and still nothing in HOME" "$(folder_empty "$leftovers_home" >&2; echo $?)"

[ "$failed" -eq 0 ] && echo "PASSED: nothing left behind"
exit "$failed"
