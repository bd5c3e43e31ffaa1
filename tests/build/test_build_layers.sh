#!/usr/bin/env bash
# The layer rule: bridge -> capture -> gl -> platform, and below the seam's own
# files each runtime's folder (platform/libovr, platform/openxr), which only the
# folder itself reaches into. The include directories each layer target compiles
# with, and the check the build runs over the layers' includes, against the real
# tree and against small trees that each break the rule once.
#
#   test_build_layers.sh SOURCE_DIR BINARY_DIR PLATFORM_DIRS GL_DIRS CAPTURE_DIRS BRIDGE_DIRS
# where each *_DIRS is that layer's include directories, separated by ';'.
set -u
source_dir="$1" binary_dir="$2"
failures=0
check() { # name, condition status
  if [ "$2" -eq 0 ]; then echo "[ PASS ] $1"; else echo "[ FAIL ] $1"; failures=$((failures + 1)); fi
}

# A layer's include directories may name its own folder and those below it, directly
# or through the include root that exposes one folder (cmake/ZarnikIncludes.cmake);
# folders outside the sources (the JDK, the build's generated headers) are not layers.
check_include_dirs() { # layer, allowed folders, dirs
  local layer="$1" allowed="$2" dir bad="" folder
  IFS=';' read -r -a dirs <<< "$3"
  for dir in "${dirs[@]}"; do
    case "$dir" in
      "$binary_dir"/include-roots/*) folder="${dir#"$binary_dir"/include-roots/}" ;;
      "$binary_dir"/*|"$binary_dir") continue ;;
      "$source_dir"/*) folder="${dir#"$source_dir"/}" ;;
      *) continue ;;
    esac
    folder="${folder%%/*}"
    [[ " $allowed " == *" $folder "* ]] || bad="$bad $dir"
  done
  [ -z "$bad" ] || echo "  $layer compiles with$bad"
  check "$layer's include directories are only $allowed" "$([ -z "$bad" ]; echo $?)"
}
check_include_dirs platform "platform" "$3"
check_include_dirs gl "gl platform" "$4"
check_include_dirs capture "capture gl platform" "$5"
check_include_dirs bridge "bridge capture gl platform" "$6"

script="$source_dir/cmake/check_layers.cmake"
cmake -DSOURCE_DIR="$source_dir" -P "$script" >/dev/null 2>&1
check "the project's layers pass the check" $?

# One include per case, added to a tree with a header in each layer and in each of
# two runtime folders, one in jnihost/, one in the host kit and one in a program's
# folder.
cases=(
  "refused|gl/render.cpp|#include \"state.h\"|bridge"
  "refused|gl/render.cpp|#include \"../bridge/state.h\"|leaves its folder"
  "refused|platform/box.cpp|#include \"table.h\"|gl"
  "refused|platform/box.cpp|#include <state.h>|bridge"
  "refused|bridge/natives.cpp|#include \"jnihost/host.h\"|jnihost"
  "refused|gl/render.cpp|#  include \"host.h\"|jnihost"
  "refused|capture/route.cpp|#include \"state.h\"|bridge"
  "refused|capture/route.cpp|#include \"bridge/state.h\"|bridge"
  "refused|gl/render.cpp|#include \"capture/plan.h\"|capture"
  "accepted|capture/route.cpp|#include \"table.h\"|"
  "accepted|capture/route.cpp|#include \"runtime.h\"|"
  "accepted|bridge/natives.cpp|#include \"capture/plan.h\"|"
  "accepted|bridge/natives.cpp|#include \"table.h\"|"
  "accepted|bridge/natives.cpp|#include \"runtime.h\"|"
  "accepted|gl/render.cpp|#include \"runtime.h\"|"
  "accepted|gl/render.cpp|#include <windows.h>|"
  "refused|check/main.cpp|#include \"session.h\"|demo"
  "refused|hostkit/world.cpp|#include \"session.h\"|demo"
  "accepted|check/main.cpp|#include \"world.h\"|"
  "accepted|demo/session.cpp|#include \"host.h\"|"
  "refused|bridge/natives.cpp|#include \"platform/libovr/records.h\"|platform/libovr"
  "refused|bridge/natives.cpp|#include \"records.h\"|platform/libovr"
  "refused|gl/render.cpp|#include \"openxr/seam.h\"|platform/openxr"
  "refused|check/main.cpp|#include \"platform/libovr/records.h\"|platform/libovr"
  "refused|platform/box.cpp|#include \"platform/openxr/seam.h\"|platform/openxr"
  "refused|platform/openxr/frame.cpp|#include \"platform/libovr/records.h\"|platform/libovr"
  "refused|platform/libovr/loader.cpp|#include \"openxr/seam.h\"|platform/openxr"
  "accepted|platform/libovr/loader.cpp|#include \"platform/libovr/records.h\"|"
  "accepted|platform/openxr/frame.cpp|#include \"seam.h\"|"
  "accepted|platform/openxr/frame.cpp|#include \"platform/runtime.h\"|"
)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for row in "${cases[@]}"; do
  IFS='|' read -r expected file line reason <<< "$row"
  tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree/platform/libovr" "$tree/platform/openxr" "$tree/platform/jni" "$tree/gl" "$tree/capture" \
    "$tree/bridge" "$tree/jnihost" "$tree/hostkit" "$tree/demo" "$tree/check"
  touch "$tree/platform/runtime.h" "$tree/platform/libovr/records.h" "$tree/platform/openxr/seam.h" \
    "$tree/gl/table.h" "$tree/capture/plan.h" "$tree/bridge/state.h" "$tree/jnihost/host.h" "$tree/hostkit/world.h" \
    "$tree/demo/session.h"
  printf '%s\n' "$line" > "$tree/$file"
  output=$(cmake -DSOURCE_DIR="$tree" -P "$script" 2>&1)
  status=$?
  if [ "$expected" = accepted ]; then
    check "$file: $line is accepted" "$([ $status -eq 0 ]; echo $?)"
  else
    check "$file: $line is refused ($reason)" "$([ $status -ne 0 ] && [[ "$output" == *"$file"* ]] && [[ "$output" == *"$reason"* ]]; echo $?)"
  fi
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
