#!/usr/bin/env bash
# scripts/check.sh on each backend, as a user runs it: the check passes against the
# simulated headset found through the vendor's install key alone, and against the
# simulated OpenXR runtime registered as the active one; the report names where
# each was found and the recommended eye texture sizes; the test bed is stopped.
#   test_check_script.sh SOURCE_DIR BUILD_DIR ARCH
set -uo pipefail
source_dir="$1" build="$2" arch="$3"
bed="$build/testbed-check"
failures=0

expect_line() {
  local output="$1" pattern="$2"
  if ! grep -Eq -- "$pattern" <<<"$output"; then
    echo "[ FAIL ] no line matches: $pattern"
    failures=$((failures + 1))
  fi
}

for runtime in libovr openxr; do
  echo "== scripts/check.sh --runtime $runtime"
  output="$(LIBOVR_DLL_DIR='Z:\nowhere' "$source_dir/scripts/check.sh" -B "$build" --arch "$arch" \
    --runtime "$runtime" --seconds 1 2>&1)"
  status=$?
  echo "$output" | grep -v '^  [0-9 ]*%$'
  if [ "$status" -ne 0 ]; then
    echo "[ FAIL ] check.sh --runtime $runtime ended with status $status"
    failures=$((failures + 1))
  fi
  expect_line "$output" '^result: PASS$'
  expect_line "$output" '^LIBOVR_DLL_DIR: not set$'
  expect_line "$output" '^recommended eye texture size: left [1-9][0-9]*x[1-9][0-9]*, right [1-9][0-9]*x[1-9][0-9]*$'
  if [ "$runtime" = libovr ]; then
    expect_line "$output" '^backend: libovr$'
    expect_line "$output" '^libOVR search 2 \(install folder, .*\): .*\\testbed-check\\oculus\\Support\\oculus-runtime\\LibOVRRT(32|64)_1\.dll: loads$'
  else
    expect_line "$output" '^backend: OpenXR$'
    expect_line "$output" '^OpenXR ActiveRuntime \(HKLM\\SOFTWARE\\Khronos\\OpenXR\\1, this process.s view\): .*\\simxr\\zarnik_simxr\.json$'
    # The vendor's runtime left from the run before is gone: the choice alone does not hide it.
    [ ! -e "$bed/oculus" ] || { echo "[ FAIL ] the simulated headset is still installed"; failures=$((failures + 1)); }
  fi
  for pidfile in "$bed/xvfb.pid" "$bed/desktop.pid"; do
    if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then
      echo "[ FAIL ] $pidfile's process still runs after check.sh"
      failures=$((failures + 1))
    fi
  done
done

if ! "$source_dir/scripts/check.sh" -B "$build" --arch "$arch" --runtime oculus >/dev/null 2>&1; then
  :
else
  echo "[ FAIL ] an unknown runtime was taken"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "[ PASS ] the live check on both backends" || exit 1
