#!/usr/bin/env bash
# The product DLL as a JVM of its architecture and a bare Windows machine see it:
# for x86 a 32-bit PE exporting exactly the four natives under their decorated
# names, for x64 a PE32+ exporting exactly the four under their plain names (a
# 64-bit JVM looks up no other); either importing only system DLLs (no MinGW
# runtime beside it), carrying no test or simulation code.
#
#   check_dll.sh x86|x64 DLL
set -u
arch="$1"
dll="$2"
failures=0
check() { # name, condition status
  if [ "$2" -eq 0 ]; then echo "[ PASS ] $1"; else echo "[ FAIL ] $1"; failures=$((failures + 1)); fi
}
natives=(vrInit vrDestroy getEyeTransforms submitFrame)
case "$arch" in
  x86)
    objdump="${OBJDUMP:-i686-w64-mingw32-objdump}" format=pei-i386 kind="a 32-bit PE" names=decorated
    expected=$(printf '%s\n' _Java_NET_zarnik_console_VR_getEyeTransforms@8 _Java_NET_zarnik_console_VR_submitFrame@8 \
      _Java_NET_zarnik_console_VR_vrDestroy@8 _Java_NET_zarnik_console_VR_vrInit@12 | sort)
    ;;
  x64)
    objdump="${OBJDUMP:-x86_64-w64-mingw32-objdump}" format=pei-x86-64 kind="a 64-bit PE32+" names=plain
    expected=$(printf 'Java_NET_zarnik_console_VR_%s\n' "${natives[@]}" | sort)
    ;;
  *) echo "usage: check_dll.sh x86|x64 DLL" >&2; exit 2 ;;
esac

headers=$("$objdump" -f "$dll")
echo "$headers" | grep -q "file format $format\$"
check "is $kind ($format)" $?

private=$("$objdump" -p "$dll")
exports=$(echo "$private" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -E '^\s*\[ *[0-9]+\]' | awk '{print $NF}' | sort)
[ "$exports" = "$expected" ]
check "exports exactly the four $names natives" $?
[ "$exports" = "$expected" ] || { echo "exports found:"; echo "$exports"; }

imports=$(echo "$private" | grep -E '^\s*DLL Name:' | awk '{print tolower($3)}' | sort -u)
allowed='^(kernel32|user32|gdi32|opengl32|dxgi|msvcrt|advapi32|ole32|api-ms-win-[a-z0-9-]+)\.dll$'
bad=$(echo "$imports" | grep -vE "$allowed" || true)
[ -z "$bad" ]
check "imports only system DLLs" $?
[ -z "$bad" ] || { echo "unexpected imports:"; echo "$bad"; }

# Statically linked winpthread (the Khronos loader's locks need it) brings five
# thread functions that security tools flag; no other of their kind may join them.
thread_imports=$(echo "$private" | grep -owE 'SuspendThread|SetThreadContext|SetProcessAffinityMask|AddVectoredExceptionHandler|GetThreadContext|CreateRemoteThread|WriteProcessMemory|QueueUserAPC' | sort -u)
expected_threads=$(printf '%s\n' AddVectoredExceptionHandler GetThreadContext SetProcessAffinityMask SetThreadContext \
  SuspendThread | sort)
extra=$(comm -23 <(echo "$thread_imports" | sed '/^$/d') <(echo "$expected_threads"))
[ -z "$extra" ]
check "imports no thread function beyond winpthread's five" $?
[ -z "$extra" ] || { echo "unexpected thread imports:"; echo "$extra"; }

strings -a "$dll" | grep -qiE 'simhmd|simxr|jnihost|gtest'
[ $? -ne 0 ]
check "contains no test or simulation code" $?

echo "$(( 5 - failures )) passed, $failures failed"
[ "$failures" -eq 0 ]
