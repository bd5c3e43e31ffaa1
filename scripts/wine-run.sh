#!/usr/bin/env bash
# Runs a Windows program under Wine on a private Xvfb display with a private
# WINEPREFIX, both kept in a test-bed folder and started on first use; parallel
# runs share them. Used by CTest for every test and by the demo and benchmark.
#
#   wine-run.sh [--testbed DIR] [--timeout SECONDS] program.exe [args...]
#   wine-run.sh --testbed DIR --stop        ends the test bed's Xvfb and wineserver
set -euo pipefail

testbed="${ZARNIK_TESTBED:-$(pwd)/testbed}"
timeout_s=600
stop=0
while [ $# -gt 0 ]; do
  case "$1" in
    --testbed) testbed="$2"; shift 2 ;;
    --timeout) timeout_s="$2"; shift 2 ;;
    --stop) stop=1; shift ;;
    *) break ;;
  esac
done

for tool in wine wineserver Xvfb flock; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "wine-run: '$tool' is not installed; run scripts/install-deps.sh first" >&2
    exit 127
  fi
done

mkdir -p "$testbed"
testbed="$(cd "$testbed" && pwd)"
export WINEPREFIX="$testbed/prefix"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="

if [ "$stop" -eq 1 ]; then
  [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null || true
  if [ -f "$testbed/xvfb.pid" ]; then kill "$(cat "$testbed/xvfb.pid")" 2>/dev/null || true; rm -f "$testbed/xvfb.pid"; fi
  exit 0
fi

display_alive() {
  [ -f "$testbed/xvfb.pid" ] && [ -f "$testbed/display" ] &&
    kill -0 "$(cat "$testbed/xvfb.pid")" 2>/dev/null &&
    [ -S "/tmp/.X11-unix/X$(cat "$testbed/display" | tr -d :)" ]
}

start_display() {
  # Display numbers are picked under a machine-wide lock, so two test beds never
  # collide. Daemons must not inherit the lock descriptors, or they hold them for ever.
  exec 8>/tmp/zarnik-xvfb.lock
  flock 8
  local n
  for n in $(seq 90 250); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      # Wine clips windows to the screen: make it larger than any eye window.
      setsid Xvfb ":$n" -screen 0 4096x3072x24 -nolisten tcp -noreset >"$testbed/xvfb.log" 2>&1 </dev/null 8>&- 9>&- &
      echo $! >"$testbed/xvfb.pid"
      echo ":$n" >"$testbed/display"
      local i
      for i in $(seq 1 100); do
        [ -S "/tmp/.X11-unix/X$n" ] && break
        sleep 0.05
      done
      flock -u 8
      return 0
    fi
  done
  flock -u 8
  echo "wine-run: no free X display number" >&2
  exit 1
}

(
  flock 9
  display_alive || start_display
  export DISPLAY="$(cat "$testbed/display")"
  if [ ! -f "$WINEPREFIX/.zarnik-ready-2" ]; then
    wineboot -i >"$testbed/wineboot.log" 2>&1 </dev/null 9>&-
    # A crashing program must end with its status instead of waiting on a crash dialog.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >>"$testbed/wineboot.log" 2>&1 </dev/null 9>&-
    # With no window manager on the display, Wine waits about 2 s for each shown
    # window to go when it is destroyed; unmanaged windows go at once.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >>"$testbed/wineboot.log" 2>&1 </dev/null 9>&-
    touch "$WINEPREFIX/.zarnik-ready-2"
  fi
  # A persistent wineserver keeps start-up of each program fast; --stop ends it.
  # Wine's services start with the first program of a new server and inherit its
  # output: start them here, or whoever reads that program's output waits for ever.
  if setsid wineserver -p >/dev/null 2>&1 </dev/null 9>&-; then
    wine cmd.exe /c exit >/dev/null 2>&1 </dev/null 9>&- || true
  fi
) 9>"$testbed/lock"

export DISPLAY="$(cat "$testbed/display")"
status=0
timeout -k 10 "$timeout_s" wine "$@" || status=$?
if [ "$status" -eq 124 ]; then
  echo "wine-run: '$1' did not finish within ${timeout_s}s and was stopped" >&2
fi
exit "$status"
