#!/usr/bin/env bash
# The frame-cost benchmark: builds the library, the simulated headset and the
# benchmark, and runs it under Wine on a private virtual display (4096 x 3072, so
# that Wine does not clip the largest eye windows). One run measures eye windows of
# 640 x 720, 1344 x 1600 (the headset's texture) and 2016 x 2240 (1.5 x
# supersampling, scaled down to fit), unless sizes are given. Prints its figures.
#
#   scripts/bench.sh [-B BUILD_DIR] [-- [--size WxH]... [--frames N] [--json]]
#                                                       (default build folder: build)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
zarnik_take_build_dir build "$@"
set -- ${zarnik_args[@]+"${zarnik_args[@]}"}
case "${1:-}" in
  "") ;;
  --) shift ;;
  *) echo "usage: scripts/bench.sh [-B BUILD_DIR] [-- [--size WxH]... [--frames N] [--json]]" >&2; exit 2 ;;
esac
build="$zarnik_build"

for tool in wine Xvfb cmake; do
  command -v "$tool" >/dev/null 2>&1 || { echo "bench: '$tool' is missing: run scripts/install-deps.sh" >&2; exit 1; }
done
# The figures stay on the terminal, so --json output can be piped as it is.
zarnik_configure "$build"
zarnik_build "$build" zarnik_bench >&2

testbed="$build/testbed-bench"
# The simulated headset, found as a developer's runtime is: through LIBOVR_DLL_DIR.
export LIBOVR_DLL_DIR="$(zarnik_runtime_dir_windows "$build")"
trap '"$zarnik_root/scripts/wine-run.sh" --testbed "$testbed" --stop >/dev/null 2>&1 || true' EXIT
case " $* " in
  *" --size "*) ;;
  *) set -- --size 640x720 --size 1344x1600 --size 2016x2240 "$@" ;;
esac
"$zarnik_root/scripts/wine-run.sh" --testbed "$testbed" --timeout 1800 "$build/bin/zarnik_bench.exe" "$@"
