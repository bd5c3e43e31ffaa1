#!/usr/bin/env bash
# Runs a Windows program under Wine on a private Xvfb display with a private
# WINEPREFIX, both kept in a test-bed folder and started on first use; parallel
# runs share them. Used by CTest for every test and by the demo and benchmark.
#
#   wine-run.sh [--testbed DIR] [--arch x86|x64] [--keep] [--timeout SECONDS] [--silence SECONDS]
#               program.exe [args...]
#   wine-run.sh --testbed DIR --stop        ends the test bed's Xvfb and wineserver
#
# A test bed serves one architecture: x86, a 32-bit prefix, or x64, a 64-bit (WoW64)
# prefix whose programs run under wine64. --arch names it; without it, ZARNIK_ARCH
# does, else the build folder that holds the test bed (its zarnik-arch file), else x86.
#
# At its end a run stops the test bed's display and Wine server, unless another run
# is still using them or --keep asks to leave them for the next run (CTest does,
# so that its tests share one start-up).
# --silence stops a program that writes no line for that long, prints its last
# output and Wine's view of its threads, and ends with status 124, as --timeout does.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

testbed="${ZARNIK_TESTBED:-$(pwd)/testbed}"
arch="${ZARNIK_ARCH:-}"
timeout_s=600
silence_s=0
stop=0
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --testbed) testbed="$2"; shift 2 ;;
    --arch) arch="$2"; shift 2 ;;
    --timeout) timeout_s="$2"; shift 2 ;;
    --silence) silence_s="$2"; shift 2 ;;
    --stop) stop=1; shift ;;
    --keep) keep=1; shift ;;
    *) break ;;
  esac
done
if [ "$stop" -eq 0 ] && [ $# -eq 0 ]; then
  echo "usage: wine-run.sh [--testbed DIR] [--arch x86|x64] [--keep] [--timeout SECONDS] [--silence SECONDS]" \
       "program.exe [args...]" >&2
  echo "       wine-run.sh --testbed DIR --stop" >&2
  exit 2
fi

# A program named by a path must be there: Wine would first spend seconds on a new
# prefix and then say only c0000135. Bare names (cmd.exe) are Wine's own.
if [ "$stop" -eq 0 ]; then
  program="$1"
  case "$program" in
    [Zz]:\\*) program="${program:2}"; program="${program//\\//}" ;; # Wine's drive Z: is /
  esac
  if [[ "$program" == */* ]] && [ ! -f "$program" ]; then
    if [ -d "$(dirname "$program")" ]; then
      echo "wine-run: no program $1: $(dirname "$program") holds no ${program##*/} (is it built?)" >&2
    else
      echo "wine-run: no program $1: there is no folder $(dirname "$program") (is it built?)" >&2
    fi
    exit 127
  fi
fi

for tool in wine wineserver Xvfb flock; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "wine-run: '$tool' is not installed; run scripts/install-deps.sh first" >&2
    exit 127
  fi
done

if [ "$stop" -eq 1 ] && [ ! -d "$testbed" ]; then
  exit 0
fi
mkdir -p "$testbed"
testbed="$(cd "$testbed" && pwd)"
# scripts/stop.sh finds the test beds of a build folder by this file.
[ -f "$testbed/.zarnik-testbed" ] || echo "a test bed of scripts/wine-run.sh" >"$testbed/.zarnik-testbed"
export WINEPREFIX="$testbed/prefix"

[ -n "$arch" ] || arch="$(zarnik_testbed_arch "$testbed")"
# The 64-bit loader runs 64-bit programs, Wine's own tools among them, and the
# debugger that can look into them (the 32-bit one cannot attach to a 64-bit process).
wine64=/usr/lib/wine/wine64
case "$arch" in
  x86) export WINEARCH=win32; wine=(wine); winedbg=(winedbg) ;;
  x64) export WINEARCH=win64; wine=("$wine64"); winedbg=("$wine64" winedbg) ;;
  *) echo "wine-run: --arch takes x86 or x64, not '$arch'" >&2; exit 2 ;;
esac
if [ "$stop" -eq 0 ] && [ "$arch" = x64 ] && [ ! -x "$wine64" ]; then
  echo "wine-run: 64-bit Wine is not installed ($wine64); run scripts/install-deps.sh first" >&2
  exit 127
fi
# A prefix is made for one architecture and cannot serve the other.
made="$(sed -n 's/^#arch=//p' "$WINEPREFIX/system.reg" 2>/dev/null | head -n 1)" || true
if [ "$stop" -eq 0 ] && [ -n "$made" ] && [ "$made" != "$WINEARCH" ]; then
  echo "wine-run: the test bed $testbed has a $made prefix, not $WINEARCH ($arch): use another test bed" >&2
  exit 1
fi
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="

# Nothing outside the test bed: Wine's menu builder would write menus and file
# associations under ~/.config and ~/.local/share, Mesa its shader cache under
# ~/.cache, and Wine its server's folder in /tmp. Every run of the test bed must
# agree on TMPDIR, as the prefix names the server's folder only relative to it.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
export XDG_CACHE_HOME="$testbed/cache"
export TMPDIR="$testbed/tmp"
mkdir -p "$TMPDIR"

stop_testbed() {
  # -w: the next run must find the old server gone, not still ending.
  [ -d "$WINEPREFIX" ] && { wineserver -k 2>/dev/null; timeout 30 wineserver -w 2>/dev/null; } || true
  # A server started before the test bed had a TMPDIR of its own keeps its folder in /tmp.
  local named
  named="$(cat "$WINEPREFIX/wineserver" 2>/dev/null)" || true
  if [ -n "$named" ] && [ -d "/tmp/$named" ] && [ ! -d "$TMPDIR/$named" ]; then
    TMPDIR=/tmp wineserver -k 2>/dev/null && TMPDIR=/tmp timeout 30 wineserver -w 2>/dev/null || true
  fi
  # A Wine process that was still starting when the server went waits for ever for a
  # server of its own: end every Wine process of the prefix that is left.
  local proc
  for proc in /proc/[0-9]*; do
    [[ "$(readlink "$proc/exe" 2>/dev/null)" == */wine/* ]] || continue
    tr '\0' '\n' 2>/dev/null <"$proc/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
      kill -KILL "${proc#/proc/}" 2>/dev/null || true
  done
  if [ -f "$testbed/xvfb.pid" ]; then
    local pid i
    pid="$(cat "$testbed/xvfb.pid")"
    kill "$pid" 2>/dev/null || true
    for i in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    rm -f "$testbed/xvfb.pid"
  fi
  rm -f "$testbed/desktop.pid"
}

if [ "$stop" -eq 1 ]; then
  stop_testbed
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
      for i in $(seq 1 200); do
        [ -S "/tmp/.X11-unix/X$n" ] && break
        sleep 0.05
      done
      flock -u 8
      # An Xvfb that did not start leaves the number free: another test bed may take
      # it at once, and its socket must not pass for ours.
      if ! display_alive; then
        echo "wine-run: the virtual display (Xvfb) did not start; its log: $testbed/xvfb.log" >&2
        exit 1
      fi
      return 0
    fi
  done
  flock -u 8
  echo "wine-run: no free X display number" >&2
  exit 1
}

# The desktop process (explorer.exe /desktop) is started by the first program that
# needs a window and keeps that program's standard error open; a runner that reads
# the program's output to its end then waits until the desktop quits, which it does
# only a few seconds after the last program of the whole run. Start it here with
# its output in a log. Its launcher (start.exe) stays a user of the desktop, so the
# desktop lives until --stop. Where a program's desktop is already up, ours ends at
# once and is tried again by the next run, until it finds none.
desktop_alive() {
  [ -f "$testbed/desktop.pid" ] && tr '\0' ' ' 2>/dev/null <"/proc/$(cat "$testbed/desktop.pid")/cmdline" |
    grep -q 'explorer.exe'
}

start_desktop() {
  setsid "${wine[@]}" explorer.exe /desktop >>"$testbed/desktop.log" 2>&1 </dev/null 8>&- 9>&- &
  echo $! >"$testbed/desktop.pid"
  local i p
  for i in $(seq 1 100); do
    for p in $(pgrep -f -- 'explorer.exe /desktop'); do
      tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && return 0
    done
    sleep 0.1
  done
  echo "wine-run: the desktop process did not start" >&2
}

# Every run holds the test bed's users lock, shared, until its end; a run that ends
# without --keep stops the test bed only when it can take the lock alone. No process
# that outlives the run may hold it: each child is started without descriptor 7.
exec 7>"$testbed/users"
if ! flock -s -w 120 7; then
  echo "wine-run: the test bed $testbed was being stopped for 120s" >&2
  exit 1
fi
run=""
on_exit() {
  trap - EXIT
  if [ -n "$run" ]; then
    # A runner that gives up on this script must not leave the program behind.
    [ ! -s "$run/pid" ] || [ -s "$run/status" ] || kill -KILL "$(cat "$run/pid")" 2>/dev/null || true
    rm -rf "$run"
  fi
  if [ "$keep" -eq 0 ] && flock -x -n 7; then
    stop_testbed
  fi
}
trap on_exit EXIT
trap 'exit 143' TERM INT

# A new prefix is made once, by the run that holds the test bed's lock while the
# others wait. wineboot runs under a server that Wine starts with -p0: it ends by
# itself a few seconds after wineboot, ending Wine's services first, and whatever
# runs meanwhile races that end. So the prefix's settings, and every program after
# them, run under the persistent server of a kept test bed, started only once
# wineboot's has gone. Each step's status is checked: the run never ends silently.
# The log holds every making of the prefix, each under a line with its time.
prepare_log="$testbed/wineboot.log"
prepare_failed() {
  echo "wine-run: making the Wine prefix $WINEPREFIX failed: $1; the end of $prepare_log:" >&2
  tail -n 15 "$prepare_log" | sed 's/^/    /' >&2
}
prepare_step() {
  local what="$1" status=0
  shift
  "$@" >>"$prepare_log" 2>&1 </dev/null 8>&- 9>&- || status=$?
  [ "$status" -eq 0 ] && return 0
  if [ "$status" -eq 124 ]; then
    prepare_failed "$what did not finish in time"
  else
    prepare_failed "$what ended with status $status"
  fi
  return 1
}
prepare_prefix() {
  echo "== wine-run: making a $WINEARCH prefix, $(date -u '+%F %T') UTC" >>"$prepare_log"
  prepare_step "wineboot" timeout -k 10 240 "${wine[@]}" wineboot -i &&
    prepare_step "the end of wineboot's Wine server" timeout 60 wineserver -w &&
    prepare_step "starting the persistent Wine server" setsid wineserver -p &&
    # A crashing program must end with its status instead of waiting on a crash dialog.
    prepare_step "reg add ShowCrashDialog" \
      "${wine[@]}" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f &&
    # With no window manager on the display, Wine waits about 2 s for each shown
    # window to go when it is destroyed; unmanaged windows go at once.
    prepare_step "reg add Managed" \
      "${wine[@]}" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f &&
    touch "$WINEPREFIX/.zarnik-ready-2"
}

(
  exec 7>&-
  # Whoever holds the lock is bounded by the timeouts below, so a long wait here is
  # a fault of the test bed, not a program.
  if ! flock -w 300 9; then
    echo "wine-run: the test bed $testbed stayed locked for 300s" >&2
    exit 1
  fi
  display_alive || start_display
  export DISPLAY="$(cat "$testbed/display")"
  new_prefix=0
  if [ ! -f "$WINEPREFIX/.zarnik-ready-2" ]; then
    # A failed making is tried once more, from no server, as the next run would.
    if ! prepare_prefix; then
      { wineserver -k; timeout 30 wineserver -w; } >/dev/null 2>&1 </dev/null 9>&- || true
      echo "wine-run: making the Wine prefix once more" >&2
      prepare_prefix || exit 1
    fi
    new_prefix=1
  fi
  # A persistent wineserver keeps start-up of each program fast; --stop ends it.
  # Wine's services start with the first program of a new server and inherit its
  # output: start them here, or whoever reads that program's output waits for ever.
  # The desktop goes first, so the services inherit its log (on a new prefix the
  # settings went first, and they inherit the prefix's log).
  if [ "$new_prefix" -eq 1 ] || setsid wineserver -p >/dev/null 2>&1 </dev/null 9>&-; then
    start_desktop
    timeout -k 10 120 "${wine[@]}" cmd.exe /c exit >/dev/null 2>&1 </dev/null 9>&- || true
  fi
  desktop_alive || start_desktop
) 9>"$testbed/lock"

export DISPLAY="$(cat "$testbed/display")"

if [ "$silence_s" -eq 0 ]; then
  status=0
  timeout -k 10 "$timeout_s" "${wine[@]}" "$@" 7>&- || status=$?
  if [ "$status" -eq 124 ]; then
    echo "wine-run: '$1' did not finish within ${timeout_s}s and was stopped" >&2
  fi
  exit "$status"
fi

# Watched run: the program's output passes through two relays that also append it
# to one log, whose growth tells when the program last wrote.
name="${1##*/}"
name="${name##*\\}"
run="$(mktemp -d "$testbed/run.XXXXXX")"
mkfifo "$run/out" "$run/err" "$run/done"
: >"$run/log"
tee -a "$run/log" <"$run/out" 7>&- &
out_relay=$!
tee -a "$run/log" <"$run/err" >&2 7>&- &
err_relay=$!
# The subshell holds the write end of "done" and lets go of it when the program
# has ended, which wakes the watch loop at once.
(
  "${wine[@]}" "$@" >"$run/out" 2>"$run/err" 4>&- 7>&- &
  echo $! >"$run/pid"
  code=0
  wait $! || code=$?
  echo "$code" >"$run/status"
) 4>"$run/done" 2>/dev/null &
exec 5<"$run/done"

running() {
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  stat="${stat##*) }"
  [ "${stat%% *}" != Z ]
}

# Wine's view of the named processes and their children: their threads, then each
# thread's stack, read by attaching the debugger (bounded, since a process that is
# stuck in the loader may not let it in).
wine_view() {
  local procs pid
  procs="$(timeout -k 5 15 "${winedbg[@]}" --command "info proc" 2>/dev/null </dev/null |
    awk -v names=" $(tr '[:upper:]' '[:lower:]' <<<"$*") " '
      { named = index(names, " " tolower(substr($NF, 2, length($NF) - 2)) " ") > 0 }
      /\\_/ { if (inside || named) print $1; next }
      { inside = named; if (inside) print $1 }')" || true
  if [ -z "$procs" ]; then
    echo "wine-run: Wine lists no process named $*" >&2
    return 0
  fi
  local threads
  threads="$(timeout -k 5 15 "${winedbg[@]}" --command "info threads" 2>/dev/null </dev/null)" || true
  for pid in $procs; do
    echo "wine-run: Wine's threads of process $pid:" >&2
    local tids
    tids="$(awk -v pid="$pid" '/^[0-9a-f]/ { inside = ($1 == pid) } inside && /^\t/ { print $1 }' <<<"$threads")"
    awk -v pid="$pid" '/^[0-9a-f]/ { inside = ($1 == pid) } inside' <<<"$threads" | sed 's/^/    /' >&2
    { for tid in $tids; do echo "bt 0x$tid"; done; echo detach; } |
      timeout -k 5 20 "${winedbg[@]}" "0x$pid" 2>&1 | sed -e 's/Wine-dbg>//g' -e '/^$/d' -e 's/^/    /' >&2 || true
  done
}

# Processes other than the relays that still have the program's output open.
output_holders() {
  { find /proc/[0-9]*/fd/1 /proc/[0-9]*/fd/2 -lname "$run/*" 2>/dev/null || true; } | cut -d/ -f3 | sort -u
}

stop_processes() {
  [ $# -gt 0 ] || return 0
  kill -TERM "$@" 2>/dev/null || true
  local i pid
  for i in $(seq 1 20); do
    for pid in "$@"; do
      running "$pid" && break
    done
    running "$pid" || return 0
    sleep 0.1
  done
  kill -KILL "$@" 2>/dev/null || true
}

# The Windows program names of Unix processes; start.exe, which only launches
# Wine's own programs, is left out.
process_names() {
  local pid cmd
  for pid in "$@"; do
    cmd="$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")" || continue
    cmd="${cmd%% *}"
    cmd="${cmd##*/}"
    cmd="${cmd##*\\}"
    [[ "$cmd" == *.* ]] || cmd="$cmd.exe"
    [ "$cmd" = start.exe ] || echo "$cmd"
  done | sort -u
}

verdict=""
size=0
# The program's time limit starts with the program, not with the wait for the test bed.
started=$SECONDS
quiet_since=$SECONDS
while [ ! -s "$run/status" ]; do
  read -r -t 1 -u 5 _ || true
  now="$(stat -c %s "$run/log")"
  if [ "$now" != "$size" ]; then
    size="$now"
    quiet_since=$SECONDS
  elif [ $((SECONDS - quiet_since)) -ge "$silence_s" ]; then
    verdict="wrote nothing for ${silence_s}s"
  fi
  [ $((SECONDS - started)) -lt "$timeout_s" ] || verdict="did not finish within ${timeout_s}s"
  [ -z "$verdict" ] || break
done

status=0
if [ -n "$verdict" ]; then
  echo "wine-run: '$name' $verdict and was stopped. Its last output:" >&2
  tail -n 15 "$run/log" | sed 's/^/    /' >&2 || true
  # The processes it started share its output; they may be what it waits for.
  holders="$(output_holders)"
  wine_view "$name" $(process_names $holders)
  stop_processes $(cat "$run/pid") $holders
  status=124
else
  status="$(cat "$run/status")"
  # WINEDEBUG=-all hides Wine's own errors, such as a DLL that did not load.
  if [ "$status" -ne 0 ] && [ ! -s "$run/log" ]; then
    echo "wine-run: '$name' ended with status $status and wrote nothing (WINEDEBUG=err+all shows Wine's errors)" >&2
  fi
fi

# The relays end when nothing has the output open any more.
for i in $(seq 1 50); do
  running "$out_relay" || running "$err_relay" || break
  sleep 0.1
done
if running "$out_relay" || running "$err_relay"; then
  holders="$(output_holders)"
  echo "wine-run: '$name' ended, but processes it started still have its output open:" \
       $(process_names $holders) >&2
  wine_view $(process_names $holders)
  stop_processes $holders
  kill "$out_relay" "$err_relay" 2>/dev/null || true
  [ "$status" -ne 0 ] || status=1
fi
wait "$out_relay" "$err_relay" 2>/dev/null || true
exit "$status"
