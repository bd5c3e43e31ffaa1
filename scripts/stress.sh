#!/usr/bin/env bash
# Runs the whole test suite N times, each round a parallel CTest run, and reports
# every hang and failure. A hang is a program that the test bed stopped for
# silence or for its time limit, or that left a process holding its output, or a
# test that CTest itself timed out. Not part of CI: it takes N times the suite.
#
#   scripts/stress.sh N [-B BUILD_DIR] [--arch x86|x64] [-j JOBS] [-- extra ctest arguments]
#
# JOBS defaults to 6; the build folder (default: build for x86, build-x64 for x64)
# is configured and built
# first. Each round starts fresh test beds (display, wineserver, desktop) and
# leaves its output in BUILD_DIR/stress/round-K.log.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

usage() { echo "usage: scripts/stress.sh N [-B BUILD_DIR] [--arch x86|x64] [-j JOBS] [-- ctest arguments]" >&2; exit 2; }
[ $# -ge 1 ] && [[ "$1" =~ ^[0-9]+$ ]] && [ "$1" -gt 0 ] || usage
rounds="$1"
shift
zarnik_take_builds build x86 "$@"
set -- ${zarnik_args[@]+"${zarnik_args[@]}"}
[ ${#zarnik_arches[@]} -eq 1 ] || usage
build="$zarnik_build"
jobs=6
while [ $# -gt 0 ]; do
  case "$1" in
    -j) [ $# -ge 2 ] || usage; jobs="$2"; shift 2 ;;
    --) shift; break ;;
    *) usage ;;
  esac
done

zarnik_configure "$build" --arch "$zarnik_arch"
CMAKE_BUILD_PARALLEL_LEVEL="$jobs" zarnik_build "$build"
trap 'zarnik_stop_testbeds "$build" >/dev/null 2>&1 || true' EXIT

logs="$build/stress"
rm -rf "$logs"
mkdir -p "$logs"
hangs=0
failures=0
started=$SECONDS
for round in $(seq 1 "$rounds"); do
  log="$logs/round-$round.log"
  round_start=$SECONDS
  ctest --test-dir "$build" -j"$jobs" --output-on-failure "$@" >"$log" 2>&1 || true
  # Each round starts the test beds afresh, as every CI run does.
  zarnik_stop_testbeds "$build" >/dev/null 2>&1 || true
  # Each failed test with its output block (CTest prints it right after the
  # result line): a hang, or a plain failure.
  verdicts="$(awk '
    function close_block() { if (name != "") print name, (hung ? "hang" : "failure"); name = "" }
    /^ *Start +[0-9]+: / { close_block(); next }
    /Test +#[0-9]+: / {
      close_block()
      if ($0 !~ / Passed / && $0 !~ /Skipped/) {
        name = $0; sub(/.*Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
        hung = ($0 ~ /\*\*\*Timeout/)
      }
      next
    }
    name != "" && /wine-run: .* (wrote nothing for|did not finish within|ended, but processes)/ { hung = 1 }
    /^The following tests/ { close_block() }
    END { close_block() }' "$log")"
  round_hangs=$(grep -c ' hang$' <<<"$verdicts" || true)
  round_failures=$(grep -c ' failure$' <<<"$verdicts" || true)
  hangs=$((hangs + round_hangs))
  failures=$((failures + round_failures))
  summary="$(grep -E 'tests passed, [0-9]+ tests failed' "$log" || echo "no CTest summary")"
  echo "round $round/$rounds: $summary, $((SECONDS - round_start)) s, hangs $round_hangs, failures $round_failures"
  if [ -n "$verdicts" ]; then
    sed 's/^/  /' <<<"$verdicts"
    echo "  output: $log"
  fi
done

echo "stress: $rounds rounds of the suite at -j$jobs in $((SECONDS - started)) s: $hangs hangs, $failures failures"
[ "$hangs" -eq 0 ] && [ "$failures" -eq 0 ]
