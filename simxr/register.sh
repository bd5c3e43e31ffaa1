#!/usr/bin/env bash
# Registers the simulated OpenXR runtime as the active runtime of a test bed's Wine
# prefix, the way a real runtime registers (HKLM, since Wine processes count as
# elevated and the loader then ignores XR_RUNTIME_JSON), and the core-validation
# layer as an explicit API layer there.
#
#   register.sh TESTBED RUNTIME_MANIFEST [LAYER_MANIFEST]     (Unix paths)
#
# Without a layer's manifest only the runtime is registered, as on a user's PC.
# Each bit depth's loader reads its own registry view: a 64-bit test bed's runtime
# goes into the native view, which Wine's reg writes only when told /reg:64 (by
# default it writes under WOW6432Node).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../scripts/lib.sh"
testbed="$1" runtime="$2" layer="${3:-}"
view=()
[ "$(zarnik_testbed_arch "$testbed")" != x64 ] || view=(/reg:64)
windows() { echo "Z:$1" | tr / '\\'; }
run() { "$here/../scripts/wine-run.sh" --testbed "$testbed" --timeout 120 reg "$@" ${view[@]+"${view[@]}"} >/dev/null; }
run add 'HKLM\SOFTWARE\Khronos\OpenXR\1' /v ActiveRuntime /t REG_SZ /d "$(windows "$runtime")" /f
if [ -z "$layer" ]; then
  echo "registered $(windows "$runtime") in $testbed"
  exit 0
fi
run add 'HKLM\SOFTWARE\Khronos\OpenXR\1\ApiLayers\Explicit' /v "$(windows "$layer")" /t REG_DWORD /d 0 /f
echo "registered $(windows "$runtime") and $(windows "$layer") in $testbed"
