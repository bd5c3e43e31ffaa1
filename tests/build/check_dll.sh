#!/usr/bin/env bash
# The product DLL as a 32-bit JVM and a bare Windows machine see it: a 32-bit PE
# exporting exactly the four natives under their decorated names, importing only
# system DLLs (no MinGW runtime beside it), carrying no test or simulation code.
set -u
dll="$1"
objdump="${OBJDUMP:-i686-w64-mingw32-objdump}"
failures=0
check() { # name, condition status
  if [ "$2" -eq 0 ]; then echo "[ PASS ] $1"; else echo "[ FAIL ] $1"; failures=$((failures + 1)); fi
}

headers=$("$objdump" -f "$dll")
echo "$headers" | grep -q 'file format pei-i386'
check "is a 32-bit PE (pei-i386)" $?

private=$("$objdump" -p "$dll")
exports=$(echo "$private" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -E '^\s*\[ *[0-9]+\]' | awk '{print $NF}' | sort)
expected=$(printf '%s\n' _Java_NET_zarnik_console_VR_getEyeTransforms@8 _Java_NET_zarnik_console_VR_submitFrame@8 \
  _Java_NET_zarnik_console_VR_vrDestroy@8 _Java_NET_zarnik_console_VR_vrInit@12 | sort)
[ "$exports" = "$expected" ]
check "exports exactly the four decorated natives" $?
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
