#!/usr/bin/env bash
# The developer kit as a Windows developer uses it: unpacked from the zip that
# scripts/package.sh makes, the sample host (the demo, which plays it) runs against
# the kit's simulated headset through LIBOVR_DLL_DIR, and against the kit's
# simulated OpenXR runtime once the kit's register-openxr.cmd, run by Wine's cmd,
# has made it the prefix's active runtime; each run commits its frames (the
# pictures are the committed textures read back). unregister-openxr.cmd then takes
# the registration out, and leaves one that is not the kit's alone.
#
#   test_demo_devkit.sh SOURCE_DIR BUILD_DIR x86|x64
set -euo pipefail
src="$1"
build="$2"
arch="$3"
work="$build/tests/demo/devkit"
bed="$build/testbed-devkit"
rm -rf "$work"
mkdir -p "$work/kit"
wine_run() { "$src/scripts/wine-run.sh" --testbed "$bed" --keep --timeout 240 --silence 30 "$@" </dev/null; }
trap '"$src/scripts/wine-run.sh" --testbed "$bed" --stop >/dev/null 2>&1 || true' EXIT
fail() { echo "FAILED: $*"; exit 1; }
windows() { echo "Z:$1" | tr / '\\'; }

"$src/scripts/package.sh" -B "$build" --arch "$arch" --out "$work/dist" --no-build >/dev/null ||
  fail "package.sh made no zips"
version="$(cat "$build/generated/version/version.txt")"
unzip -q "$work/dist/ZarnikVR-$version-devkit.zip" -d "$work/kit"
kit="$work/kit/$arch"

demo() { # name, demo arguments
  local status=0
  (cd "$work" && wine_run "$build/bin/zarnik_demo.exe" --out "$1" --frames 24 --eye 168x200 "${@:2}" >"$1.log" 2>&1) ||
    status=$?
  if [ "$status" -ne 0 ] || ! grep -q "quitVR called in frame 24" "$work/$1/summary.txt" ||
    [ "$(ls "$work/$1/raw" | wc -l)" -ne 11 ]; then
    cat "$work/$1.log"
    fail "the $1 run against the kit ended with status $status"
  fi
  echo "ok: the sample host ran its $1 session against the kit, every frame committed"
}

# The vendor's runtime: LIBOVR_DLL_DIR names the kit's folder, and nothing else
# has a runtime for the library to find.
LIBOVR_DLL_DIR="$(windows "$kit")" demo libovr --runtime libovr

# OpenXR: the kit's script registers its manifest in the registry view of the kit
# folder's bit depth, and the library finds it as the loader finds any runtime.
view=32
[ "$arch" = x86 ] || view=64
active() { wine_run reg query 'HKLM\SOFTWARE\Khronos\OpenXR\1' /v ActiveRuntime "/reg:$view" 2>/dev/null | tr -d '\r'; }
wine_run cmd /c "$(windows "$kit")\\register-openxr.cmd" >"$work/register.log" 2>&1 ||
  { cat "$work/register.log"; fail "register-openxr.cmd failed"; }
active | grep -qiF "$(windows "$kit")\\zarnik_simxr.json" || { active; fail "the kit's manifest is not the active runtime"; }
echo "ok: register-openxr.cmd made the kit's manifest the active runtime of $view-bit programs"
# The demo drives the runtime it runs on: the kit's copy, the one the manifest names.
unset LIBOVR_DLL_DIR
SIMXR_DLL="$(windows "$kit")\\zarnik_simxr.dll" demo openxr --runtime openxr
grep -q "through OpenXR" "$work/openxr.log" || fail "the OpenXR run did not say so"

wine_run cmd /c "$(windows "$kit")\\unregister-openxr.cmd" >"$work/unregister.log" 2>&1 ||
  { cat "$work/unregister.log"; fail "unregister-openxr.cmd failed"; }
[ -z "$(active | grep -i ActiveRuntime)" ] || { active; fail "unregister-openxr.cmd left the value"; }
wine_run reg add 'HKLM\SOFTWARE\Khronos\OpenXR\1' /v ActiveRuntime /t REG_SZ /d 'C:\other\runtime.json' /f "/reg:$view" \
  >/dev/null 2>&1
status=0
wine_run cmd /c "$(windows "$kit")\\unregister-openxr.cmd" >"$work/unregister-other.log" 2>&1 || status=$?
[ "$status" -ne 0 ] && active | grep -qiF 'C:\other\runtime.json' ||
  { cat "$work/unregister-other.log"; fail "unregister-openxr.cmd took out another runtime's registration"; }
echo "ok: unregister-openxr.cmd takes out the kit's registration and leaves another runtime's"
