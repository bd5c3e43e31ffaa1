#!/usr/bin/env bash
# The release package made by scripts/package.sh from this build tree and the other
# architecture's (build and build-x64, side by side as scripts/test.sh makes them):
# named by the build's version, exactly its files, an x86/ and an x64/ folder each
# with the library and the check, each library's version resource read back with
# windres, checksums that verify, each folder's programs standalone Windows
# binaries of its architecture stripped of their debug sections, each Java file its
# source's text, and nothing of either simulated runtime inside; and the developer
# kit beside it, which holds them both for each architecture.
#
#   test_package.sh SOURCE_DIR BUILD_DIR x86|x64
set -u
src="$1"
build="$2"
arch="$3"
# The x86 folder is named X, the x64 one X-x64.
case "$arch" in
  x86) x86_build="$build" x64_build="$build-x64" ;;
  x64) x86_build="${build%-x64}" x64_build="$build" ;;
  *) echo "usage: test_package.sh SOURCE_DIR BUILD_DIR x86|x64" >&2; exit 2 ;;
esac
for tree in "$x86_build" "$x64_build"; do
  if [ ! -f "$tree/bin/ZarnikVR.dll" ] || [ ! -f "$tree/check/zarnik_check.exe" ]; then
    echo "[ FAIL ] the package holds both architectures: build $tree as well (scripts/test.sh builds both)"
    exit 1
  fi
done
work="$build/tests/check/package"
rm -rf "$work"
mkdir -p "$work/unpacked"
passes=0
failures=0
check() { # name, condition status
  if [ "$2" -eq 0 ]; then echo "[ PASS ] $1"; passes=$((passes + 1)); else echo "[ FAIL ] $1"; failures=$((failures + 1)); fi
}

"$src/scripts/package.sh" -B "$x86_build" --arch both --out "$work/dist" --no-build ||
  { echo "[ FAIL ] package.sh"; exit 1; }
version="$(cat "$build/generated/version/version.txt")"
zipfile="$work/dist/ZarnikVR-$version-windows.zip"
kitfile="$work/dist/ZarnikVR-$version-devkit.zip"
[ -f "$zipfile" ] && [ -f "$kitfile" ] && [ "$(ls "$work/dist" | wc -l)" -eq 2 ]
check "the release zip and the developer kit's, named by the build's version ($version)" $?
[ -f "$zipfile" ] || exit 1

listed="$(unzip -Z1 "$zipfile" | sort)"
expected="$(printf '%s\n' README.txt SHA256SUMS x86/ZarnikVR.dll x86/zarnik_check.exe x64/ZarnikVR.dll \
  x64/zarnik_check.exe java/NET/zarnik/console/VR.java java/NET/zarnik/scape/Transform.java \
  java/NET/zarnik/kit/EyeViewMatrix.java java/NET/zarnik/sample/SampleHost.java | sort)"
[ "$listed" = "$expected" ]
check "holds exactly the library and the check for x86 and x64, the Java sources, README.txt and SHA256SUMS" $?
[ "$listed" = "$expected" ] || { echo "found:"; echo "$listed"; }
unzip -q "$zipfile" -d "$work/unpacked"
cd "$work/unpacked"

echo "$version" | grep -qE '^[0-9]+\.[0-9]+\.[0-9]+(-g[0-9a-f]{8}(-dirty)?)?$'
check "the version is the number, then the commit when built from git" $?
binutils() { case "$1" in x86) echo i686-w64-mingw32 ;; x64) echo x86_64-w64-mingw32 ;; esac; }
format() { case "$1" in x86) echo pei-i386 ;; x64) echo pei-x86-64 ;; esac; }
bits() { case "$1" in x86) echo 32 ;; x64) echo 64 ;; esac; }
value() { echo "$resource" | sed -n "s/^ *VALUE \"$1\", \"\(.*\)\"$/\1/p"; }
fixed() { echo "$resource" | sed -n "s/^ *$1 \([0-9, ]*\)$/\1/p"; }
# The fixed numbers Explorer and installers compare: the parts the build derives in
# zarnik_version.h (major, minor, patch, then a fourth part where the build gives
# one, else 0), in that order, the same for the file and the product.
header="$build/generated/version/zarnik_version.h"
part() { sed -n "s/^#define ZARNIK_VERSION_$1 \([0-9][0-9]*\)$/\1/p" "$header"; }
fourth="$(sed -n 's/^#define ZARNIK_VERSION_\([A-Z_]*\) \([0-9][0-9]*\)$/\1 \2/p' "$header" |
  grep -vE '^(MAJOR|MINOR|PATCH) ' | awk 'NR == 1 {print $2}')"
derived="$(part MAJOR), $(part MINOR), $(part PATCH), ${fourth:-0}"
short="$(echo "$version" | sed -n 's/^[0-9.]*-g\([0-9a-f]*\).*/\1/p')"
for a in x86 x64; do
  resource="$("$(binutils $a)-windres" -i $a/ZarnikVR.dll -J coff -O rc 2>&1)"
  [ "$(value ProductName)" = ZarnikVR ] && [ "$(value ProductVersion)" = "$version" ] &&
    [ "$(value FileVersion)" = "$version" ] && [ "$(value OriginalFilename)" = ZarnikVR.dll ]
  check "the $a library's version resource names the product and the version" $?
  commit="$(value Comments | sed -n 's/^Built from commit \([0-9a-f]\{40\}\|unknown\)$/\1/p')"
  [ -n "$commit" ] && { [ -z "$short" ] && [ "$commit" = unknown ] || [ "${commit#"$short"}" != "$commit" ]; }
  check "and the commit the version's short commit abbreviates" $?
  [ -n "$(part MAJOR)" ] && [ -n "$(part MINOR)" ] && [ -n "$(part PATCH)" ] &&
    [ "$(fixed FILEVERSION)" = "$derived" ] && [ "$(fixed PRODUCTVERSION)" = "$derived" ]
  check "its fixed file and product versions are the build's numbers in order ($derived)" $?
  [ $failures -eq 0 ] || echo "$resource"
done

sha256sum --quiet -c SHA256SUMS
check "the checksums verify" $?
summed="$(tr -d '\r' <SHA256SUMS | awk '{print $2}' | sort)"
[ "$summed" = "$(echo "$expected" | grep -vx SHA256SUMS)" ]
check "the checksums cover every other file" $?

simulated=0
for f in $(find . -type f); do
  case "$(basename "$f" | tr A-Z a-z)" in libovr*|*simhmd*|*simxr*|*.json) simulated=1 ;; esac
  for a in x86 x64; do
    if "$(binutils $a)-objdump" -p "$f" 2>/dev/null |
      grep -qE '\] (ovr_Initialize|simhmd_|xrNegotiateLoaderRuntimeInterface)'; then simulated=1; fi
  done
done
strings -a x86/zarnik_check.exe x64/zarnik_check.exe | grep -qE 'simhmd_|simxr_' && simulated=1
[ $simulated -eq 0 ]
check "no simulated runtime inside (neither headset nor OpenXR): no runtime library or manifest, no control API in the check" $?

for a in x86 x64; do
  bash "$src/tests/build/check_dll.sh" $a $a/ZarnikVR.dll >/dev/null
  check "the packaged $a library passes the product DLL's checks for $a" $?
  imports="$("$(binutils $a)-objdump" -p $a/zarnik_check.exe | sed -n 's/^\s*DLL Name: //p' | tr A-Z a-z | sort -u)"
  bad="$(echo "$imports" | grep -vE '^(kernel32|user32|gdi32|opengl32|msvcrt|version|advapi32)\.dll$' || true)"
  "$(binutils $a)-objdump" -f $a/zarnik_check.exe | grep -q "file format $(format $a)\$" && [ -z "$bad" ]
  check "$a/zarnik_check.exe is a $(bits $a)-bit program that needs only system DLLs" $?
  [ -z "$bad" ] || { echo "unexpected imports:"; echo "$bad"; }
done

grep -q "ZarnikVR $version" README.txt && grep -q 'zarnik-check.txt' README.txt
check "README.txt names the version and the report" $?
grep -qF 'sun.arch.data.model' README.txt && grep -qF 'x64\ZarnikVR.dll' README.txt &&
  grep -qF 'x86\ZarnikVR.dll' README.txt && grep -qF "Can't load IA 32-bit .dll" README.txt &&
  grep -qF LibOVRRT64_1.dll README.txt && grep -qF LibOVRRT32_1.dll README.txt
check "README.txt says which folder serves which JVM, each one's runtime and what a wrong-architecture load says" $?

mixed=""
# Every line, the last included, ends in CRLF.
crlf_throughout() {
  [ "$(grep -c $'\r$' "$1")" -eq "$(wc -l <"$1")" ] && [ "$(tail -c 2 "$1" | od -An -c | tr -d ' ')" = '\r\n' ]
}
for f in README.txt SHA256SUMS java/NET/zarnik/console/VR.java java/NET/zarnik/scape/Transform.java \
  java/NET/zarnik/kit/EyeViewMatrix.java java/NET/zarnik/sample/SampleHost.java; do
  crlf_throughout "$f" || mixed="$mixed $f"
done
[ -z "$mixed" ]
check "every text file ends each of its lines in CRLF" $?
[ -z "$mixed" ] || echo "not CRLF throughout:$mixed"

differing=""
for f in java/NET/zarnik/console/VR.java java/NET/zarnik/scape/Transform.java java/NET/zarnik/sample/SampleHost.java; do
  cmp -s <(tr -d '\r' <"$f") <(tr -d '\r' <"$src/$f") || differing="$differing $f"
done
[ -z "$differing" ]
check "each Java file is its source's text, line for line" $?
[ -z "$differing" ] || echo "not the source's text:$differing"

# The build's own libraries keep their debug information; the packaged ones do not.
for a in x86 x64; do
  tree="$x86_build"
  [ $a = x86 ] || tree="$x64_build"
  "$(binutils $a)-objdump" -h "$tree/bin/ZarnikVR.dll" | grep -q ' \.debug_' &&
    ! "$(binutils $a)-objdump" -h $a/ZarnikVR.dll | grep -q ' \.debug_' &&
    ! "$(binutils $a)-objdump" -h $a/zarnik_check.exe | grep -q ' \.debug_'
  check "the packaged $a library and check carry no debug sections, which the build's library has" $?
done

title="$(sed -n '1s/\r$//p' README.txt)"
underline="$(sed -n '2s/\r$//p' README.txt)"
[ "$title" = "ZarnikVR $version for Windows (32- and 64-bit)" ] && [ "${#underline}" -eq "${#title}" ] &&
  [ -z "$(printf '%s' "$underline" | tr -d '=')" ]
check "README.txt's title is underlined to its length" $?

changed=""
for f in java/NET/zarnik/kit/EyeViewMatrix.java java/NET/zarnik/sample/SampleHost.java; do
  tr -d '\r' <"$f" | cmp -s - "$src/$f" || changed="$changed $f"
done
[ -z "$changed" ]
check "the Java sources are the repository's, the view-matrix helper and the sample host among them" $?

# The developer kit: both simulated runtimes of each architecture, the scripts that
# register the OpenXR one in that bit depth's registry view, its README.
mkdir -p "$work/kit"
cd "$work/kit"
unzip -q "$kitfile"
kit_expected="$(printf '%s\n' README.txt SHA256SUMS x86/LibOVRRT32_1.dll x64/LibOVRRT64_1.dll \
  {x86,x64}/{zarnik_simxr.dll,zarnik_simxr.json,register-openxr.cmd,unregister-openxr.cmd} | sort)"
[ "$(unzip -Z1 "$kitfile" | sort)" = "$kit_expected" ]
check "the kit holds exactly each architecture's simulated headset and OpenXR runtime with its manifest and scripts" $?
sha256sum --quiet -c SHA256SUMS && [ "$(tr -d '\r' <SHA256SUMS | awk '{print $2}' | sort)" = "$(echo "$kit_expected" | grep -vx SHA256SUMS)" ]
check "the kit's checksums verify and cover every other file" $?
kit_ok=0
for a in x86 x64; do
  case $a in x86) runtime=LibOVRRT32_1.dll view=32 ;; x64) runtime=LibOVRRT64_1.dll view=64 ;; esac
  for dll in $a/$runtime $a/zarnik_simxr.dll; do
    "$(binutils $a)-objdump" -f $dll | grep -q "file format $(format $a)\$" || kit_ok=1
    imports="$("$(binutils $a)-objdump" -p $dll | sed -n 's/^\s*DLL Name: //p' | tr A-Z a-z | sort -u)"
    if echo "$imports" | grep -vqE '^(kernel32|user32|gdi32|opengl32|msvcrt|dxgi|advapi32)\.dll$'; then
      echo "$dll imports:"; echo "$imports"; kit_ok=1
    fi
  done
  "$(binutils $a)-objdump" -p $a/$runtime | grep -qE '\] (ovr_Initialize|simhmd_SetHeadPose)$' || kit_ok=1
  "$(binutils $a)-objdump" -p $a/zarnik_simxr.dll | grep -q '\] xrNegotiateLoaderRuntimeInterface$' || kit_ok=1
  tr -d '\r' <$a/zarnik_simxr.json | grep -q '"library_path": "./zarnik_simxr.dll"' || kit_ok=1
  for f in $a/register-openxr.cmd $a/unregister-openxr.cmd; do
    crlf_throughout $f && grep -q 'HKLM\\SOFTWARE\\Khronos\\OpenXR\\1' $f && grep -q "/reg:$view" $f &&
      ! grep -q @VIEW@ $f || { echo "$f"; kit_ok=1; }
  done
done
[ $kit_ok -eq 0 ]
check "each architecture's runtimes are standalone DLLs of that architecture, the scripts name its registry view" $?
crlf_throughout README.txt && crlf_throughout SHA256SUMS && crlf_throughout x86/zarnik_simxr.json &&
  grep -q "ZarnikVR $version developer kit" README.txt && grep -q LIBOVR_DLL_DIR README.txt &&
  grep -q 'register-openxr.cmd' README.txt && grep -q "NEVER INSTALL IT ON A USER'S PC" README.txt
check "the kit's README (CRLF) names its version, both ways to reach it and that it never goes on a user's PC" $?

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
