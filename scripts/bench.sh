#!/usr/bin/env bash
# The frame-cost benchmark: builds the library, the simulated headset and the
# benchmark for each architecture asked for, and runs it under Wine on a private
# virtual display (4096 x 3072, so that Wine does not clip the largest eye
# windows). One run measures eye windows of 640 x 720, 1344 x 1600 (the headset's
# texture) and 2016 x 2240 (1.5 x supersampling, scaled down to fit), unless sizes
# are given. Prints its figures, each architecture's after the other's; with both,
# a last line per size sets the x64 library's frame beside the x86 one's (on
# standard error with --json, which keeps standard output to JSON lines).
#
#   scripts/bench.sh [-B BUILD_DIR] [--arch x86|x64|both] [-- [--size WxH]... [--frames N] [--busy N] [--json]]
#                                        (default: both, in build and build-x64)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
zarnik_take_builds build both "$@"
set -- ${zarnik_args[@]+"${zarnik_args[@]}"}
case "${1:-}" in
  "") ;;
  --) shift ;;
  *) echo "usage: scripts/bench.sh [-B BUILD_DIR] [--arch x86|x64|both] [-- [--size WxH]... [--frames N] [--busy N] [--json]]" >&2
     exit 2 ;;
esac

for tool in wine Xvfb cmake; do
  command -v "$tool" >/dev/null 2>&1 || { echo "bench: '$tool' is missing: run scripts/install-deps.sh" >&2; exit 1; }
done
case " $* " in
  *" --size "*) ;;
  *) set -- --size 640x720 --size 1344x1600 --size 2016x2240 "$@" ;;
esac
json=0
case " $* " in *" --json "*) json=1 ;; esac

testbeds=()
stop_all() {
  local bed
  for bed in ${testbeds[@]+"${testbeds[@]}"}; do
    "$zarnik_root/scripts/wine-run.sh" --testbed "$bed" --stop >/dev/null 2>&1 || true
  done
}
trap stop_all EXIT
results="$(mktemp -d)"
trap 'stop_all; rm -rf "$results"' EXIT
for i in "${!zarnik_arches[@]}"; do
  build="${zarnik_builds[$i]}" arch="${zarnik_arches[$i]}"
  # The figures stay on the terminal, so --json output can be piped as it is.
  zarnik_configure "$build" --arch "$arch"
  zarnik_build "$build" zarnik_bench >&2
  testbed="$build/testbed-bench"
  testbeds+=("$testbed")
  # The simulated headset, found as a developer's runtime is: through LIBOVR_DLL_DIR.
  LIBOVR_DLL_DIR="$(zarnik_runtime_dir_windows "$build")" \
    "$zarnik_root/scripts/wine-run.sh" --testbed "$testbed" --timeout 1800 "$build/bin/zarnik_bench.exe" "$@" |
    tee "$results/$arch"
  # Each bed is stopped before the next architecture's run, which then has the machine alone.
  "$zarnik_root/scripts/wine-run.sh" --testbed "$testbed" --stop >/dev/null 2>&1 || true
done

# The library's median frame per size, from the human lines or the JSON ones; of
# the quiet pass where --busy measured a busy one too.
medians() {
  if [ "$json" -eq 1 ]; then
    sed -n 's/.*"size":"\([0-9x]*\)","busy":0,"route":"library",.*"frame_ms_median":\([0-9.]*\),.*/\1 \2/p' "$1"
  else
    awk '/^== two eye windows of / { size = $6 "x" $8; busy = /spinning beside/ }
         /^  library: getEyeTransforms/ && !busy { print size, $(NF - 3) }' "$1"
  fi
}
if [ -f "$results/x86" ] && [ -f "$results/x64" ]; then
  # In the order of the sizes as they ran.
  awk 'NR == FNR { x86[$1] = $2; next }
       $1 in x86 { printf "x64 library frame beside x86, %s: %.2f ms against %.2f ms (%.2f x)\n", $1, $2, x86[$1], $2 / x86[$1] }' \
    <(medians "$results/x86") <(medians "$results/x64") |
    if [ "$json" -eq 1 ]; then cat >&2; else cat; fi
fi
