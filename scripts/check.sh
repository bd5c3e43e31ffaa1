#!/usr/bin/env bash
# The live check, zarnik_check.exe, on either backend in one command: builds what
# is missing, makes a test bed whose Wine prefix holds the simulated runtime as a
# user's PC holds a real one, runs the check there, prints its report and stops
# what it started.
#
#   scripts/check.sh [-B DIR] [--arch x86|x64|both] [--runtime libovr|openxr|auto]
#                    [--seconds N] [-- more zarnik_check.exe options]
#
#   --runtime libovr  the simulated headset in the vendor's install folder, found
#                     through its install key (HKLM\Software\Oculus VR, LLC\Oculus,
#                     value Base, 32-bit view); LIBOVR_DLL_DIR is not set
#   --runtime openxr  the simulated OpenXR runtime registered as the active runtime
#                     (HKLM\SOFTWARE\Khronos\OpenXR\1, the build's own view)
#   --runtime auto    both, as on a PC with both runtimes installed (the default)
#   --seconds N       the check's frames, default 5
#
# Each build folder's test bed is <build>/testbed-check. The report is also in
# <build>/check/zarnik-check.txt. Exit status: the check's (the first that failed
# when both architectures run).
set -euo pipefail
. "$(dirname "$0")/lib.sh"

usage() {
  echo "usage: scripts/check.sh [-B DIR] [--arch x86|x64|both] [--runtime libovr|openxr|auto] [--seconds N]" \
    "[-- zarnik_check.exe options]"
}

zarnik_take_builds build both "$@"
set -- ${zarnik_args[@]+"${zarnik_args[@]}"}
runtime=auto seconds=5 extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runtime)
      [ $# -ge 2 ] || { echo "check.sh: --runtime takes libovr, openxr or auto" >&2; exit 2; }
      runtime="$2"
      shift 2
      ;;
    --seconds)
      [ $# -ge 2 ] || { echo "check.sh: --seconds takes a number of seconds" >&2; exit 2; }
      seconds="$2"
      shift 2
      ;;
    --help | -h) usage; exit 0 ;;
    --) shift; extra=("$@"); break ;;
    *) echo "check.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
  esac
done
case "$runtime" in
  libovr | openxr | auto) ;;
  *) echo "check.sh: --runtime takes libovr, openxr or auto, not '$runtime'" >&2; exit 2 ;;
esac
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -ge 1 ] && [ "$seconds" -le 3600 ] ||
  { echo "check.sh: --seconds takes a whole number from 1 to 3600, not '$seconds'" >&2; exit 2; }

# A user's PC names no development runtime.
unset LIBOVR_DLL_DIR XR_RUNTIME_JSON ZARNIK_VR_RUNTIME

beds=()
stop_beds() {
  local bed
  for bed in ${beds[@]+"${beds[@]}"}; do "$zarnik_root/scripts/wine-run.sh" --testbed "$bed" --stop || true; done
}
trap stop_beds EXIT

# The registry of the test bed as the chosen runtime's installer leaves it, and
# nothing of the other's.
prepare_bed() {
  local build="$1" arch="$2" bed="$3"
  local run=("$zarnik_root/scripts/wine-run.sh" --testbed "$bed" --arch "$arch" --keep --timeout 120)
  local vendor_view=() own_view=()
  if [ "$arch" = x64 ]; then vendor_view=(/reg:32); own_view=(/reg:64); fi
  local install="$bed/oculus"
  rm -rf "$install"
  "${run[@]}" reg delete 'HKLM\Software\Oculus VR, LLC\Oculus' /f ${vendor_view[@]+"${vendor_view[@]}"} \
    >/dev/null 2>&1 || true
  "${run[@]}" reg delete 'HKLM\SOFTWARE\Khronos\OpenXR\1' /v ActiveRuntime /f ${own_view[@]+"${own_view[@]}"} \
    >/dev/null 2>&1 || true
  if [ "$runtime" != openxr ]; then
    mkdir -p "$install/Support/oculus-runtime"
    cp "$(zarnik_runtime_dir "$build")"/LibOVRRT*_1.dll "$install/Support/oculus-runtime/"
    "${run[@]}" reg add 'HKLM\Software\Oculus VR, LLC\Oculus' /v Base /t REG_SZ \
      /d "$(zarnik_windows_path "$install")\\" /f ${vendor_view[@]+"${vendor_view[@]}"} >/dev/null
    echo "== the simulated headset installed in $(zarnik_windows_path "$install")\\Support\\oculus-runtime\\"
  fi
  if [ "$runtime" != libovr ]; then
    bash "$zarnik_root/simxr/register.sh" "$bed" "$build/simxr/zarnik_simxr.json"
  fi
}

status=0
for i in "${!zarnik_builds[@]}"; do
  build="${zarnik_builds[$i]}" arch="${zarnik_arches[$i]}"
  echo "== live check, $arch, runtime $runtime ($build)"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    echo "== configure $build (the first configure also builds the OpenXR SDK, about 90 s)"
    zarnik_configure "$build" --arch "$arch"
  fi
  zarnik_build "$build" zarnik_check zarnik_simhmd zarnik_simxr
  bed="$build/testbed-check"
  beds+=("$bed")
  prepare_bed "$build" "$arch" "$bed"
  code=0
  "$zarnik_root/scripts/wine-run.sh" --testbed "$bed" --arch "$arch" --keep --timeout $((seconds + 180)) \
    "$build/check/zarnik_check.exe" --runtime "$runtime" --seconds "$seconds" ${extra[@]+"${extra[@]}"} || code=$?
  echo "== report: $build/check/zarnik-check.txt (status $code)"
  [ "$code" -eq 0 ] || [ "$status" -ne 0 ] || status=$code
done
exit "$status"
