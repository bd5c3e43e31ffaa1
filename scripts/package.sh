#!/usr/bin/env bash
# The release package a user takes to a headset PC, one zip for both architectures,
# and beside it the developer kit for a PC with no headset:
#
#   <out>/ZarnikVR-<version>-windows.zip
#     x86/ZarnikVR.dll, x86/zarnik_check.exe     for a 32-bit JVM
#     x64/ZarnikVR.dll, x64/zarnik_check.exe     for a 64-bit JVM
#     README.txt, SHA256SUMS,
#     java/NET/zarnik/console/VR.java, java/NET/zarnik/scape/Transform.java,
#     java/NET/zarnik/kit/EyeViewMatrix.java, java/NET/zarnik/sample/SampleHost.java
#   <out>/ZarnikVR-<version>-devkit.zip
#     x86/LibOVRRT32_1.dll, x64/LibOVRRT64_1.dll   the simulated headset
#     <arch>/zarnik_simxr.dll, <arch>/zarnik_simxr.json   the simulated OpenXR runtime
#     <arch>/register-openxr.cmd, <arch>/unregister-openxr.cmd
#     README.txt, SHA256SUMS
#
#   scripts/package.sh [-B BUILD_DIR] [--arch x86|x64|both] [--out DIR] [--no-build]
#
# Builds the two programs and the two simulated runtimes of each architecture in
# its own build folder (default build-package and build-package-x64, from a fresh
# configure: the version is the commit's at that moment) and zips the programs with
# the Java sources and the user's README, the runtimes with the kit's README, into
# --out (default: the x86 build folder's dist/). --no-build packages what existing
# build folders hold (the package test does). --arch both (the
# default) is the release; one architecture gives zips with its folder alone. No
# simulated runtime is ever in the release zip: a user runs against the runtime
# installed on the machine; the simulated ones go into the developer kit only.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
zarnik_take_builds build-package both "$@"
set -- ${zarnik_args[@]+"${zarnik_args[@]}"}
root="$zarnik_root"
out="$zarnik_build/dist"
do_build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --out) [ $# -ge 2 ] || { echo "package: --out takes a folder" >&2; exit 2; }; out="$2"; shift 2 ;;
    --no-build) do_build=0; shift ;;
    *) echo "usage: scripts/package.sh [-B BUILD_DIR] [--arch x86|x64|both] [--out DIR] [--no-build]" >&2; exit 2 ;;
  esac
done

fail() { echo "package: $*" >&2; exit 1; }

if [ "$do_build" -eq 1 ]; then
  "$root/scripts/install-deps.sh"
  for i in "${!zarnik_arches[@]}"; do
    zarnik_configure "${zarnik_builds[$i]}" --arch "${zarnik_arches[$i]}" -DBUILD_TESTING=OFF
    zarnik_build "${zarnik_builds[$i]}" ZarnikVR zarnik_check zarnik_simhmd zarnik_simxr
  done
fi
out="$(mkdir -p "$out" && cd "$out" && pwd)"
for tool in zip sha256sum; do
  command -v "$tool" >/dev/null 2>&1 || fail "'$tool' is missing: run scripts/install-deps.sh"
done

# Both architectures from the same sources: one version.
version=""
for i in "${!zarnik_arches[@]}"; do
  build="${zarnik_builds[$i]}" arch="${zarnik_arches[$i]}"
  [ "$(zarnik_build_arch "$build")" = "$arch" ] || fail "$build is not a configured $arch build folder"
  version_file="$build/generated/version/version.txt"
  [ -f "$version_file" ] || fail "no $version_file: is $build a configured build tree?"
  this="$(cat "$version_file")"
  [ -z "$version" ] || [ "$this" = "$version" ] ||
    fail "the build folders hold different versions ($version, $this): build both from one commit"
  version="$this"
done

# Each run stages in a folder of its own, so that two runs from one build folder at
# once (the package's and the developer kit's tests) never pack each other's files.
mkdir -p "$zarnik_build/package"
staging="$(mktemp -d "$zarnik_build/package/stage.XXXXXX")"
trap 'rm -rf "$staging"' EXIT
name="ZarnikVR-$version-windows"
stage="$staging/$name"
mkdir -p "$stage/java/NET/zarnik/console" "$stage/java/NET/zarnik/scape" "$stage/java/NET/zarnik/kit" \
  "$stage/java/NET/zarnik/sample"
files=()
for i in "${!zarnik_arches[@]}"; do
  build="${zarnik_builds[$i]}" arch="${zarnik_arches[$i]}"
  strip="$(zarnik_binutils "$arch")-strip"
  command -v "$strip" >/dev/null 2>&1 || fail "'$strip' is missing: run scripts/install-deps.sh"
  dll="$build/bin/ZarnikVR.dll"
  check="$build/check/zarnik_check.exe"
  for f in "$dll" "$check"; do [ -f "$f" ] || fail "$f is missing: build the ZarnikVR and zarnik_check targets"; done
  mkdir -p "$stage/$arch"
  # The debug information stays in the build tree; the version resource stays in the files.
  "$strip" --strip-debug -o "$stage/$arch/ZarnikVR.dll" "$dll"
  "$strip" --strip-debug -o "$stage/$arch/zarnik_check.exe" "$check"
  files+=("$arch/ZarnikVR.dll" "$arch/zarnik_check.exe")
done
java=(java/NET/zarnik/console/VR.java java/NET/zarnik/scape/Transform.java java/NET/zarnik/kit/EyeViewMatrix.java
  java/NET/zarnik/sample/SampleHost.java)
# Every text file in CRLF, the convention of the Windows PC that unpacks it.
crlf() { sed -e 's/\r$//' -e 's/$/\r/'; }
for f in "${java[@]}"; do crlf <"$root/$f" >"$stage/$f"; done
# The title's underline as long as the title, whose length the version sets.
title="ZarnikVR $version for Windows (32- and 64-bit)"
underline="$(printf '%s' "$title" | tr -c '' '=')"
sed -e "1s/.*/$title/" -e "2s/.*/$underline/" "$root/scripts/package_readme.txt" | crlf >"$stage/README.txt"
files+=(README.txt "${java[@]}")
(cd "$stage" && sha256sum "${files[@]}" | crlf >SHA256SUMS)

zipfile="$out/$name.zip"
rm -f "$zipfile"
# -D: no directory entries, so the zip lists exactly the files.
(cd "$stage" && zip -q -X -D "$zipfile" "${files[@]}" SHA256SUMS)
echo "$zipfile"

# The developer kit: each architecture's simulated runtimes, the scripts that make
# its OpenXR runtime the active one in that bit depth's registry view, and how to
# run a host against them.
kit="ZarnikVR-$version-devkit"
stage="$staging/$kit"
files=()
for i in "${!zarnik_arches[@]}"; do
  build="${zarnik_builds[$i]}" arch="${zarnik_arches[$i]}"
  strip="$(zarnik_binutils "$arch")-strip"
  case "$arch" in x86) runtime=LibOVRRT32_1.dll view=32 ;; x64) runtime=LibOVRRT64_1.dll view=64 ;; esac
  headset="$(zarnik_runtime_dir "$build")/$runtime"
  for f in "$headset" "$build/simxr/zarnik_simxr.dll" "$build/simxr/zarnik_simxr.json"; do
    [ -f "$f" ] || fail "$f is missing: build the zarnik_simhmd and zarnik_simxr targets"
  done
  mkdir -p "$stage/$arch"
  "$strip" --strip-debug -o "$stage/$arch/$runtime" "$headset"
  "$strip" --strip-debug -o "$stage/$arch/zarnik_simxr.dll" "$build/simxr/zarnik_simxr.dll"
  crlf <"$build/simxr/zarnik_simxr.json" >"$stage/$arch/zarnik_simxr.json"
  for script in register unregister; do
    sed -e "s/@VIEW@/$view/g" "$root/scripts/devkit_$script-openxr.cmd" |
      crlf >"$stage/$arch/$script-openxr.cmd"
  done
  files+=("$arch/$runtime" "$arch/zarnik_simxr.dll" "$arch/zarnik_simxr.json" "$arch/register-openxr.cmd"
    "$arch/unregister-openxr.cmd")
done
title="ZarnikVR $version developer kit: simulated headsets for a PC without one"
underline="$(printf '%s' "$title" | tr -c '' '=')"
sed -e "1s/.*/$title/" -e "2s/.*/$underline/" "$root/scripts/devkit_readme.txt" | crlf >"$stage/README.txt"
files+=(README.txt)
(cd "$stage" && sha256sum "${files[@]}" | crlf >SHA256SUMS)
zipfile="$out/$kit.zip"
rm -f "$zipfile"
(cd "$stage" && zip -q -X -D "$zipfile" "${files[@]}" SHA256SUMS)
echo "$zipfile"
