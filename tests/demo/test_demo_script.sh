#!/usr/bin/env bash
# The demo command as a user runs it: its options answered before any build (usage
# and each kind of mistake); scripts/demo.sh with the demo's own --out,
# its output and summary with LF line ends, the first-run note only on a first run,
# no process left and nothing written into HOME; a bad option that keeps the last
# pictures; then a display that cannot start, which must say why and show its log.
#
#   test_demo_script.sh SOURCE_DIR BUILD_DIR        (status 77: skipped)
set -u
src="$1"
build="$2"
# This build folder's architecture alone, as a user of this folder names it.
arch="$(cat "$build/zarnik-arch")"
work="$build/tests/demo/script"
rm -rf "$work"
mkdir -p "$work"
failures=0
check() { # name, condition status
  if [ "$2" -eq 0 ]; then echo "[ PASS ] $1"; else echo "[ FAIL ] $1"; failures=$((failures + 1)); fi
}

if ! command -v g++ >/dev/null 2>&1 && ! command -v clang++ >/dev/null 2>&1 || [ ! -f /usr/include/png.h ]; then
  echo "SKIPPED: the demo's PNG converter needs g++ or clang++, and libpng-dev"
  exit 77
fi

# Options are answered before anything is built: a folder never configured stays
# absent, and each answer comes at once.
unbuilt="$work/never-built"
while IFS='|' read -r args want said; do
  started=$(date +%s%N)
  # shellcheck disable=SC2086
  "$src/scripts/demo.sh" -B "$unbuilt" $args >"$work/options.log" 2>&1 </dev/null
  status=$?
  took=$((($(date +%s%N) - started) / 1000000))
  check "demo.sh $args: status $want, '$said', in ${took} ms, nothing built" \
    "$([ "$status" -eq "$want" ] && grep -qF -- "$said" "$work/options.log" && [ "$took" -lt 2000 ] &&
       [ ! -e "$unbuilt" ]; echo $?)"
done <<'CASES'
--help|0|usage: scripts/demo.sh
-- --help|0|--eye WIDTHxHEIGHT
--bogus|2|unknown option --bogus
-- --bogus|2|unknown option --bogus
-- --frames 11|2|--frames takes a number of at least 12
-- --frames|2|missing value after --frames
-- --eye 2001x800|2|--eye takes WIDTHxHEIGHT, each 16 to 2000
-- --runtime OpenXR|2|--runtime takes libovr, openxr or auto
-- --frames 24 --runtime auto --eye 16x2000 --out x --typo|2|unknown option --typo
CASES

leftovers_home="$work/home"
mkdir -p "$leftovers_home"
. "$src/tests/support/leftovers.sh"

first_run=1
[ -d "$build/testbed-demo/prefix" ] && first_run=0
out="$work/elsewhere"
as_user "$src/scripts/demo.sh" -B "$build" --arch "$arch" -- --out "$out" --frames 24 --eye 168x200 >"$work/run.log" 2>&1 </dev/null
status=$?
cat "$work/run.log"
check "a good run with --out ends with status 0" "$status"
shopt -s nullglob
pngs=("$out"/pictures/*.png)
check "the ten key frames and the contact sheet are in <out>/pictures" "$([ ${#pngs[@]} -eq 11 ]; echo $?)"
check "the script names the pictures in <out>" "$(grep -qF "$out/pictures/contact-sheet.png" "$work/run.log"; echo $?)"
check "summary.txt is in <out> and shows the quit" "$(grep -q 'quitVR called in frame 24' "$out/summary.txt"; echo $?)"
check "summary.txt ends its lines with LF alone" "$(! grep -q $'\r' "$out/summary.txt"; echo $?)"
check "the run's output ends its lines with LF alone" "$(! grep -q $'\r' "$work/run.log"; echo $?)"
if [ "$first_run" -eq 1 ]; then
  check "the first run says it prepares a Wine prefix" "$(grep -q 'first run' "$work/run.log"; echo $?)"
else
  check "a later run says nothing of a first run" "$(! grep -q 'first run' "$work/run.log"; echo $?)"
fi

check "the run leaves no process behind" "$(no_process_left >&2; echo $?)"
check "and writes nothing into HOME" "$(folder_empty "$leftovers_home" >&2; echo $?)"

# A typo in the demo's options: said as such, and the last run's pictures and summary
# stay as they were.
listing() { (cd "$out" && find . -type f -printf '%p %s %T@\n' | sort); }
before="$(listing)"
as_user "$src/scripts/demo.sh" -B "$build" --arch "$arch" -- --out "$out" --bogus >"$work/bogus.log" 2>&1 </dev/null
status=$?
cat "$work/bogus.log"
check "an unknown option fails with status 2" "$([ "$status" -eq 2 ]; echo $?)"
check "and is called an unknown option" "$(grep -q 'unknown option --bogus' "$work/bogus.log"; echo $?)"
check "and the last pictures and summary are untouched" \
  "$([ -n "$before" ] && [ "$before" = "$(listing)" ]; echo $?)"
check "and no process is left behind" "$(no_process_left >&2; echo $?)"

# An Xvfb that cannot start: the script must show the display's own words, and must
# not claim to convert pictures that were never written.
fake="$work/fake-bin"
mkdir -p "$fake"
printf '#!/bin/sh\necho "Xvfb: cannot open the screen (test)" >&2\nexit 1\n' >"$fake/Xvfb"
chmod +x "$fake/Xvfb"
PATH="$fake:$PATH" "$src/scripts/demo.sh" -B "$build" --arch "$arch" -- --out "$work/nodisplay" --frames 24 --eye 168x200 \
  >"$work/nodisplay.log" 2>&1 </dev/null
status=$?
cat "$work/nodisplay.log"
check "without a display the script fails" "$([ "$status" -ne 0 ]; echo $?)"
check "it says the display is not running" "$(grep -q 'virtual display (Xvfb) is not running' "$work/nodisplay.log"; echo $?)"
check "it shows the display's log" "$(grep -q 'cannot open the screen (test)' "$work/nodisplay.log"; echo $?)"
check "it quotes no stale error code" "$(! grep -q 'error 183' "$work/nodisplay.log"; echo $?)"
check "it converts nothing" "$(! grep -q 'converting' "$work/nodisplay.log"; echo $?)"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
