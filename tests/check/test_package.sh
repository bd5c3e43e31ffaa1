#!/usr/bin/env bash
# The release package made from this build tree by scripts/package.sh: named by the
# build's version, exactly its six files, the library's version resource read back
# with windres, checksums that verify, both programs standalone 32-bit Windows
# binaries, and nothing of either simulated runtime inside.
#
#   test_package.sh SOURCE_DIR BUILD_DIR
set -u
src="$1"
build="$2"
work="$build/tests/check/package"
rm -rf "$work"
mkdir -p "$work/unpacked"
passes=0
failures=0
check() { # name, condition status
  if [ "$2" -eq 0 ]; then echo "[ PASS ] $1"; passes=$((passes + 1)); else echo "[ FAIL ] $1"; failures=$((failures + 1)); fi
}

"$src/scripts/package.sh" -B "$build" --out "$work/dist" --no-build || { echo "[ FAIL ] package.sh"; exit 1; }
version="$(cat "$build/generated/version/version.txt")"
zipfile="$work/dist/ZarnikVR-$version-win32.zip"
[ -f "$zipfile" ] && [ "$(ls "$work/dist")" = "$(basename "$zipfile")" ]
check "one zip, named by the build's version ($version)" $?
[ -f "$zipfile" ] || exit 1

listed="$(unzip -Z1 "$zipfile" | sort)"
expected="$(printf '%s\n' README.txt SHA256SUMS ZarnikVR.dll java/NET/zarnik/console/VR.java \
  java/NET/zarnik/scape/Transform.java zarnik_check.exe | sort)"
[ "$listed" = "$expected" ]
check "holds exactly the library, the check, the Java sources, README.txt and SHA256SUMS" $?
[ "$listed" = "$expected" ] || { echo "found:"; echo "$listed"; }
unzip -q "$zipfile" -d "$work/unpacked"
cd "$work/unpacked"

echo "$version" | grep -qE '^[0-9]+\.[0-9]+\.[0-9]+(-g[0-9a-f]{8}(-dirty)?)?$'
check "the version is the number, then the commit when built from git" $?
resource="$(i686-w64-mingw32-windres -i ZarnikVR.dll -J coff -O rc 2>&1)"
value() { echo "$resource" | sed -n "s/^ *VALUE \"$1\", \"\(.*\)\"$/\1/p"; }
[ "$(value ProductName)" = ZarnikVR ] && [ "$(value ProductVersion)" = "$version" ] &&
  [ "$(value FileVersion)" = "$version" ] && [ "$(value OriginalFilename)" = ZarnikVR.dll ]
check "the library's version resource names the product and the version" $?
commit="$(value Comments | sed -n 's/^Built from commit \([0-9a-f]\{40\}\|unknown\)$/\1/p')"
short="$(echo "$version" | sed -n 's/^[0-9.]*-g\([0-9a-f]*\).*/\1/p')"
[ -n "$commit" ] && { [ -z "$short" ] && [ "$commit" = unknown ] || [ "${commit#"$short"}" != "$commit" ]; }
check "and the commit the version's short commit abbreviates" $?
# The fixed numbers Explorer and installers compare: the parts the build derives in
# zarnik_version.h (major, minor, patch, then a fourth part where the build gives
# one, else 0), in that order, the same for the file and the product.
header="$build/generated/version/zarnik_version.h"
part() { sed -n "s/^#define ZARNIK_VERSION_$1 \([0-9][0-9]*\)$/\1/p" "$header"; }
fourth="$(sed -n 's/^#define ZARNIK_VERSION_\([A-Z_]*\) \([0-9][0-9]*\)$/\1 \2/p' "$header" |
  grep -vE '^(MAJOR|MINOR|PATCH) ' | awk 'NR == 1 {print $2}')"
derived="$(part MAJOR), $(part MINOR), $(part PATCH), ${fourth:-0}"
fixed() { echo "$resource" | sed -n "s/^ *$1 \([0-9, ]*\)$/\1/p"; }
[ -n "$(part MAJOR)" ] && [ -n "$(part MINOR)" ] && [ -n "$(part PATCH)" ] &&
  [ "$(fixed FILEVERSION)" = "$derived" ] && [ "$(fixed PRODUCTVERSION)" = "$derived" ]
check "the fixed file and product versions are the build's numbers in order ($derived)" $?
[ $failures -eq 0 ] || echo "$resource"

sha256sum --quiet -c SHA256SUMS
check "the checksums verify" $?
summed="$(tr -d '\r' <SHA256SUMS | awk '{print $2}' | sort)"
[ "$summed" = "$(echo "$expected" | grep -vx SHA256SUMS)" ]
check "the checksums cover every other file" $?

simulated=0
for f in $(find . -type f); do
  case "$(basename "$f" | tr A-Z a-z)" in libovr*|*simhmd*|*simxr*|*.json) simulated=1 ;; esac
  if i686-w64-mingw32-objdump -p "$f" 2>/dev/null |
    grep -qE '\] (ovr_Initialize|simhmd_|xrNegotiateLoaderRuntimeInterface)'; then simulated=1; fi
done
strings -a zarnik_check.exe | grep -qE 'simhmd_|simxr_' && simulated=1
[ $simulated -eq 0 ]
check "no simulated runtime inside (neither headset nor OpenXR): no runtime library or manifest, no control API in the check" $?

bash "$src/tests/build/check_dll.sh" ZarnikVR.dll >/dev/null
check "the packaged library passes the product DLL's checks" $?
imports="$(i686-w64-mingw32-objdump -p zarnik_check.exe | sed -n 's/^\s*DLL Name: //p' | tr A-Z a-z | sort -u)"
bad="$(echo "$imports" | grep -vE '^(kernel32|user32|gdi32|opengl32|msvcrt|version|advapi32)\.dll$' || true)"
i686-w64-mingw32-objdump -f zarnik_check.exe | grep -q 'file format pei-i386' && [ -z "$bad" ]
check "zarnik_check.exe is a 32-bit program that needs only system DLLs" $?
[ -z "$bad" ] || { echo "unexpected imports:"; echo "$bad"; }

grep -q "ZarnikVR $version" README.txt && grep -q 'zarnik-check.txt' README.txt
check "README.txt names the version and the report" $?

mixed=""
for f in README.txt SHA256SUMS java/NET/zarnik/console/VR.java java/NET/zarnik/scape/Transform.java; do
  # Every line, the last included, ends in CRLF.
  [ "$(grep -c $'\r$' "$f")" -eq "$(wc -l <"$f")" ] && [ "$(tail -c 2 "$f" | od -An -c | tr -d ' ')" = '\r\n' ] ||
    mixed="$mixed $f"
done
[ -z "$mixed" ]
check "every text file ends each of its lines in CRLF" $?
[ -z "$mixed" ] || echo "not CRLF throughout:$mixed"

title="$(sed -n '1s/\r$//p' README.txt)"
underline="$(sed -n '2s/\r$//p' README.txt)"
[ "$title" = "ZarnikVR $version for 32-bit Windows" ] && [ "${#underline}" -eq "${#title}" ] &&
  [ -z "$(printf '%s' "$underline" | tr -d '=')" ]
check "README.txt's title is underlined to its length" $?

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
