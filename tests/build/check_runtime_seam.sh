#!/usr/bin/env bash
# Nothing above the runtime seam calls a runtime itself: the bridge's and GL
# support's objects name no entry of the vendor's interface (ovr_*) and none of
# OpenXR's (xr*), so every runtime call goes through the seam's tables.
#
#   check_runtime_seam.sh LIBRARY...
set -u
nm="${NM:-i686-w64-mingw32-nm}"
failures=0
for library in "$@"; do
  calls=$("$nm" -u "$library" | awk '{print $NF}' | grep -E '^_(ovr_|xr[A-Z])' | sort -u)
  name=$(basename "$library")
  if [ -z "$calls" ]; then
    echo "[ PASS ] $name calls no runtime entry itself"
  else
    echo "[ FAIL ] $name calls runtime entries itself:"; echo "$calls" | sed 's/^/  /'
    failures=$((failures + 1))
  fi
done
exit "$failures"
