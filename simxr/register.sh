#!/usr/bin/env bash
# Registers the simulated OpenXR runtime as the active runtime of a test bed's Wine
# prefix, the way a real runtime registers (HKLM, since Wine processes count as
# elevated and the loader then ignores XR_RUNTIME_JSON), and the core-validation
# layer as an explicit API layer there.
#
#   register.sh TESTBED RUNTIME_MANIFEST LAYER_MANIFEST     (Unix paths)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
testbed="$1" runtime="$2" layer="$3"
windows() { echo "Z:$1" | tr / '\\'; }
run() { "$here/../scripts/wine-run.sh" --testbed "$testbed" --timeout 120 reg "$@" >/dev/null; }
run add 'HKLM\SOFTWARE\Khronos\OpenXR\1' /v ActiveRuntime /t REG_SZ /d "$(windows "$runtime")" /f
run add 'HKLM\SOFTWARE\Khronos\OpenXR\1\ApiLayers\Explicit' /v "$(windows "$layer")" /t REG_DWORD /d 0 /f
echo "registered $(windows "$runtime") and $(windows "$layer") in $testbed"
