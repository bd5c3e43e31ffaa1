# shellcheck shell=bash
# Sourced by the scripts (and read by CMake for the runtime folder): how a script is
# told its build folder, how a build folder is configured and built, where its
# simulated headset lives, and how its test beds are stopped. Defines functions and
# two variables only; sets no shell options.
#
#   . "$(dirname "$0")/lib.sh"
#   zarnik_take_build_dir DEFAULT "$@"; set -- ${zarnik_args[@]+"${zarnik_args[@]}"}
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

# Wine's drive Z: is the Unix root.
zarnik_windows_path() {
  local path="${1//\//\\}"
  echo "Z:$path"
}

# The simulated headset's folder in a build folder: LIBOVR_DLL_DIR names it, as a
# developer names a development runtime. CMake puts the runtime there by this rule.
zarnik_runtime_dir() { echo "$1/runtime"; }
zarnik_runtime_dir_windows() { zarnik_windows_path "$(zarnik_runtime_dir "$1")"; }

# zarnik_configure BUILD [cmake options]: configures BUILD for the cross toolchain;
# CMake's lines go to BUILD/configure.log and are shown when it fails.
zarnik_configure() {
  local build="$1"
  shift
  mkdir -p "$build"
  if ! cmake -S "$zarnik_root" -B "$build" \
      -DCMAKE_TOOLCHAIN_FILE="$zarnik_root/cmake/toolchain-mingw-i686.cmake" "$@" \
      >"$build/configure.log" 2>&1; then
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
