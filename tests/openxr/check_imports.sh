#!/usr/bin/env bash
# A DLL that imports only system DLLs (no MinGW runtime DLL, nothing the target
# machine lacks), exporting exactly the names given after it.
#   check_imports.sh DLL [EXPORT...]
set -u
dll="$1"
shift
objdump="${OBJDUMP:-i686-w64-mingw32-objdump}"
private=$("$objdump" -p "$dll") || exit 1
status=0
imports=$(echo "$private" | grep -E '^\s*DLL Name:' | awk '{print tolower($3)}' | sort -u)
bad=$(echo "$imports" | grep -vE '^(kernel32|user32|gdi32|opengl32|msvcrt|advapi32|ole32|shell32|api-ms-win-[a-z0-9-]+)\.dll$' || true)
if [ -n "$bad" ]; then echo "[ FAIL ] $dll imports non-system DLLs: $bad"; status=1; else echo "[ PASS ] imports only system DLLs: $(echo $imports)"; fi
exports=$(echo "$private" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -E '^\s*\[ *[0-9]+\]' | awk '{print $NF}' | sort)
expected=$(printf '%s\n' "$@" | sort)
if [ "$exports" != "$expected" ]; then echo "[ FAIL ] exports: $(echo $exports), expected: $(echo $expected)"; status=1; else echo "[ PASS ] exports exactly: $(echo $exports)"; fi
exit $status
