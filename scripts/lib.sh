# shellcheck shell=bash
# Sourced by the scripts (and read by CMake for the runtime folder): how a script is
# told its build folder, how a build folder is configured and built, where its
# simulated headset lives, and how its test beds are stopped. Defines functions and
# two variables only; sets no shell options.
#
#   . "$(dirname "$0")/lib.sh"
#   zarnik_take_build_dir DEFAULT "$@"; set -- ${zarnik_args[@]+"${zarnik_args[@]}"}
#   zarnik_take_builds DEFAULT ARCH "$@"     (a script that builds: -B and --arch)
#   zarnik_configure "$zarnik_build" [cmake -D options]
#   zarnik_build "$zarnik_build" [targets]

zarnik_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Every script takes its build folder as "-B DIR" (relative to where it is run, as
# with cmake -B), anywhere before "--"; DEFAULT is relative to the repository.
# Sets zarnik_build (absolute) and leaves the other arguments, "--" and all after
# it included, in zarnik_args.
zarnik_take_build_dir() {
  local default="$1"
  shift
  zarnik_build="$zarnik_root/$default"
  zarnik_args=()
  while [ $# -gt 0 ]; do
    case "$1" in
      -B)
        if [ $# -lt 2 ] || [ -z "$2" ]; then
          echo "${0##*/}: -B takes a build folder" >&2
          exit 2
        fi
        zarnik_build="$2"
        shift 2
        ;;
      -B*) zarnik_build="${1#-B}"; shift ;;
      --) zarnik_args+=("$@"); break ;;
      *) zarnik_args+=("$1"); shift ;;
    esac
  done
  zarnik_build="$(realpath -m -- "$zarnik_build")"
}

# The architectures, each built in a folder of its own: x86 (32-bit Windows, the
# folder as named) and x64 (64-bit Windows, the same name with -x64 appended when
# both are built). A script that builds takes "--arch x86|x64|both" beside -B:
#   zarnik_take_builds DEFAULT DEFAULT_ARCH "$@"
# sets zarnik_arches and zarnik_builds (absolute, in the same order: x86 first),
# zarnik_build and zarnik_arch (the first of each) and zarnik_args as above. With
# one architecture, -B names its folder; with both, -B names the x86 one. A folder
# named by -B that is configured for x64 is taken alone when --arch is not given.
zarnik_take_builds() {
  local default="$1" arch="$2" given=0 chosen=0
  shift 2
  local rest=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --arch)
        if [ $# -lt 2 ]; then
          echo "${0##*/}: --arch takes x86, x64 or both" >&2
          exit 2
        fi
        arch="$2" chosen=1
        shift 2
        ;;
      --arch=*) arch="${1#--arch=}" chosen=1; shift ;;
      -B | -B*) given=1; rest+=("$1"); shift ;;
      --) rest+=("$@"); break ;;
      *) rest+=("$1"); shift ;;
    esac
  done
  case "$arch" in
    x86 | x64 | both) ;;
    *) echo "${0##*/}: --arch takes x86, x64 or both, not '$arch'" >&2; exit 2 ;;
  esac
  zarnik_take_build_dir "$default" ${rest[@]+"${rest[@]}"}
  if [ "$given" -eq 1 ] && [ "$chosen" -eq 0 ] && [ "$(zarnik_build_arch "$zarnik_build")" = x64 ]; then
    arch=x64
  fi
  case "$arch" in
    x86) zarnik_arches=(x86); zarnik_builds=("$zarnik_build") ;;
    x64)
      zarnik_arches=(x64)
      if [ "$given" -eq 1 ]; then zarnik_builds=("$zarnik_build"); else zarnik_builds=("$zarnik_build-x64"); fi
      ;;
    both) zarnik_arches=(x86 x64); zarnik_builds=("$zarnik_build" "$zarnik_build-x64") ;;
  esac
  zarnik_build="${zarnik_builds[0]}"
  zarnik_arch="${zarnik_arches[0]}"
}

# The toolchain file and the cross binutils' prefix of an architecture.
zarnik_toolchain() {
  case "$1" in
    x86) echo "$zarnik_root/cmake/toolchain-mingw-i686.cmake" ;;
    x64) echo "$zarnik_root/cmake/toolchain-mingw-x86_64.cmake" ;;
    *) echo "${0##*/}: no architecture '$1'" >&2; return 1 ;;
  esac
}
zarnik_binutils() {
  case "$1" in
    x86) echo i686-w64-mingw32 ;;
    x64) echo x86_64-w64-mingw32 ;;
    *) echo "${0##*/}: no architecture '$1'" >&2; return 1 ;;
  esac
}

# The architecture a configured build folder builds ("" before its first configure).
zarnik_build_arch() { cat "$1/zarnik-arch" 2>/dev/null || true; }

# The architecture of a test bed: ZARNIK_ARCH when set, else that of the build
# folder that holds it, else x86.
zarnik_testbed_arch() {
  if [ -n "${ZARNIK_ARCH:-}" ]; then
    echo "$ZARNIK_ARCH"
    return
  fi
  local folder arch=""
  folder="$(realpath -m -- "$1")"
  while [ "$folder" != / ] && [ ! -f "$folder/zarnik-arch" ]; do folder="$(dirname "$folder")"; done
  [ ! -f "$folder/zarnik-arch" ] || arch="$(cat "$folder/zarnik-arch")"
  echo "${arch:-x86}"
}

# Wine's drive Z: is the Unix root.
zarnik_windows_path() {
  local path="${1//\//\\}"
  echo "Z:$path"
}

# The simulated headset's folder in a build folder: LIBOVR_DLL_DIR names it, as a
# developer names a development runtime. CMake puts the runtime there by this rule.
zarnik_runtime_dir() { echo "$1/runtime"; }
zarnik_runtime_dir_windows() { zarnik_windows_path "$(zarnik_runtime_dir "$1")"; }

# zarnik_configure BUILD [--arch x86|x64] [cmake options]: configures BUILD for the
# architecture's cross toolchain (default: the one BUILD was configured for, else
# x86); CMake's lines go to BUILD/configure.log and are shown when it fails. The
# OpenXR SDK's progress lines (a fresh folder fetches and builds it, about 90 s)
# are shown as they come.
zarnik_configure() {
  local build="$1"
  shift
  local arch had
  had="$(zarnik_build_arch "$build")"
  arch="${had:-x86}"
  if [ "${1:-}" = --arch ]; then
    arch="$2"
    shift 2
  fi
  if [ -n "$had" ] && [ "$had" != "$arch" ]; then
    echo "${0##*/}: $build is a build folder for $had, not $arch: name another with -B" >&2
    return 1
  fi
  local toolchain
  toolchain="$(zarnik_toolchain "$arch")" || return 1
  mkdir -p "$build"
  local status
  cmake -S "$zarnik_root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" "$@" 2>&1 | tee "$build/configure.log" |
    { grep --line-buffered -iE '^(-- )?openxr[ -]sdk: ' | sed -u 's/^-- //; s/^/  /' || true; }
  status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ]; then
    echo "${0##*/}: configuring $build failed (log: $build/configure.log):" >&2
    tail -n 30 "$build/configure.log" >&2
    return 1
  fi
}

# zarnik_build BUILD [targets]: builds BUILD (every target when none is named) on
# CMAKE_BUILD_PARALLEL_LEVEL jobs (default: every core). The build's own lines and
# the compilers' notes go to BUILD/build.log; the terminal gets the progress, and
# the errors when there are any.
zarnik_build() {
  local build="$1"
  shift
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  local log="$build/build.log"
  echo "== build ($build; full log: $log)"
  # The caller's -e must not end it before it has shown the errors.
  local status errexit="${-//[^e]/}"
  set +e
  cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" ${targets[@]+"${targets[@]}"} 2>&1 |
    tee "$log" | zarnik_show_progress
  status=${PIPESTATUS[0]}
  [ -z "$errexit" ] || set -e
  if [ "$status" -ne 0 ]; then
    echo "${0##*/}: the build failed; its errors (full log: $log):" >&2
    grep -E -A3 'error|Error [0-9]' "$log" | head -60 >&2 || tail -n 30 "$log" >&2
  fi
  return "$status"
}

zarnik_show_progress() {
  local line shown=-1 percent
  while IFS= read -r line; do
    [[ "$line" =~ ^\[\ *([0-9]+)%\] ]] || continue
    percent=${BASH_REMATCH[1]}
    if [ -t 1 ]; then
      printf '\r  %3d%%' "$percent"
    elif [ $((percent / 25)) -gt "$shown" ]; then
      shown=$((percent / 25))
      echo "  $percent%"
    fi
  done
  if [ -t 1 ]; then echo; fi
}

# The test beds (display, Wine server, prefix) that scripts/wine-run.sh made in
# BUILD: each holds a .zarnik-testbed marker. Their Wine prefixes and Wine's
# temporary folders are not searched.
zarnik_testbeds() {
  [ -d "$1" ] || return 0
  find "$1" -mindepth 1 \( -name prefix -o -name tmp \) -prune -o -name .zarnik-testbed -type f -printf '%h\n' | sort
}

# Stops the display and Wine server of every test bed in BUILD.
zarnik_stop_testbeds() {
  local bed
  while IFS= read -r bed; do
    "$zarnik_root/scripts/wine-run.sh" --testbed "$bed" --stop
  done < <(zarnik_testbeds "$1")
}
