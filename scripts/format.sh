#!/usr/bin/env bash
# Formats every C and C++ source of the project in place with clang-format and the
# style in .clang-format; with --check, changes nothing and exits 1 when any file
# differs from that style, naming the files.
#
#   scripts/format.sh [--check]
#   CLANG_FORMAT      the clang-format to use (default: clang-format, else clang-format-14)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

tool="${CLANG_FORMAT:-}"
if [ -z "$tool" ]; then
  tool="$(command -v clang-format || command -v clang-format-14 || true)"
fi
if [ -z "$tool" ] || ! command -v "$tool" >/dev/null 2>&1; then
  echo "format: clang-format is not installed; run scripts/install-deps.sh first" >&2
  exit 127
fi

# The project's own folders: build trees and the installed SDKs stay out.
folders=(benchmark bridge capture check demo fuzz gl hostkit instrumentation jnihost platform simhmd simmirror simxr tests)
sources=()
while IFS= read -r -d '' file; do sources+=("$file"); done < <(
  cd "$root" && find "${folders[@]}" -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0 2>/dev/null | sort -z)

cd "$root"
if [ "$check" -eq 0 ]; then
  "$tool" -i --style=file "${sources[@]}"
  exit 0
fi
differing=()
for file in "${sources[@]}"; do
  "$tool" --style=file "$file" | cmp -s - "$file" || differing+=("$file")
done
if [ ${#differing[@]} -gt 0 ]; then
  echo "format: ${#differing[@]} of ${#sources[@]} files differ from .clang-format (scripts/format.sh formats them):"
  printf '  %s\n' "${differing[@]}"
  exit 1
fi
echo "format: all ${#sources[@]} files follow .clang-format"
