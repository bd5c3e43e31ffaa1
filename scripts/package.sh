#!/usr/bin/env bash
# The release package a user takes to a headset PC:
#
#   <build>/dist/ZarnikVR-<version>-win32.zip
#     ZarnikVR.dll, zarnik_check.exe, README.txt, SHA256SUMS,
#     java/NET/zarnik/console/VR.java, java/NET/zarnik/scape/Transform.java
#
#   scripts/package.sh [-B BUILD_DIR] [--out DIR] [--no-build]
#
# Builds the two programs in their own build folder (default build-package, from a
# fresh configure: the version is the commit's at that moment) and zips them with
# the Java reference sources and the user's README, into --out (default: the build
# folder's dist/). --no-build packages what an existing build folder holds (the
# package test does). The simulated headset is never in the package: a user runs
# against the runtime installed on the machine.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
zarnik_take_build_dir build-package "$@"
set -- ${zarnik_args[@]+"${zarnik_args[@]}"}
root="$zarnik_root"
build="$zarnik_build"
out="$build/dist"
do_build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --out) [ $# -ge 2 ] || { echo "package: --out takes a folder" >&2; exit 2; }; out="$2"; shift 2 ;;
    --no-build) do_build=0; shift ;;
    *) echo "usage: scripts/package.sh [-B BUILD_DIR] [--out DIR] [--no-build]" >&2; exit 2 ;;
  esac
done

fail() { echo "package: $*" >&2; exit 1; }

if [ "$do_build" -eq 1 ]; then
  "$root/scripts/install-deps.sh"
  zarnik_configure "$build" -DBUILD_TESTING=OFF
  zarnik_build "$build" ZarnikVR zarnik_check
fi
out="$(mkdir -p "$out" && cd "$out" && pwd)"
for tool in zip i686-w64-mingw32-strip sha256sum; do
  command -v "$tool" >/dev/null 2>&1 || fail "'$tool' is missing: run scripts/install-deps.sh"
done

version_file="$build/generated/version/version.txt"
[ -f "$version_file" ] || fail "no $version_file: is $build a configured build tree?"
version="$(cat "$version_file")"
dll="$build/bin/ZarnikVR.dll"
check="$build/check/zarnik_check.exe"
for f in "$dll" "$check"; do [ -f "$f" ] || fail "$f is missing: build the ZarnikVR and zarnik_check targets"; done

name="ZarnikVR-$version-win32"
stage="$build/package/$name"
rm -rf "$stage"
mkdir -p "$stage/java/NET/zarnik/console" "$stage/java/NET/zarnik/scape"
# The debug information stays in the build tree; the version resource stays in the files.
i686-w64-mingw32-strip --strip-debug -o "$stage/ZarnikVR.dll" "$dll"
i686-w64-mingw32-strip --strip-debug -o "$stage/zarnik_check.exe" "$check"
# Every text file in CRLF, the convention of the Windows PC that unpacks it.
crlf() { sed -e 's/\r$//' -e 's/$/\r/'; }
crlf <"$root/java/NET/zarnik/console/VR.java" >"$stage/java/NET/zarnik/console/VR.java"
crlf <"$root/java/NET/zarnik/scape/Transform.java" >"$stage/java/NET/zarnik/scape/Transform.java"
# The title's underline as long as the title, whose length the version sets.
title="ZarnikVR $version for 32-bit Windows"
underline="$(printf '%s' "$title" | tr -c '' '=')"
sed -e "1s/.*/$title/" -e "2s/.*/$underline/" "$root/scripts/package_readme.txt" | crlf >"$stage/README.txt"
(cd "$stage" && sha256sum ZarnikVR.dll zarnik_check.exe README.txt \
   java/NET/zarnik/console/VR.java java/NET/zarnik/scape/Transform.java | crlf >SHA256SUMS)

zipfile="$out/$name.zip"
rm -f "$zipfile"
# -D: no directory entries, so the zip lists exactly the files.
(cd "$stage" && zip -q -X -D "$zipfile" ZarnikVR.dll zarnik_check.exe README.txt SHA256SUMS \
   java/NET/zarnik/console/VR.java java/NET/zarnik/scape/Transform.java)
echo "$zipfile"
