#!/usr/bin/env bash
# Nothing above the runtime seam calls a runtime itself, and nothing outside GL
# support calls GL: no library named imports an entry of the vendor's interface
# (ovr_*) or of OpenXR's (xr*), so every runtime call goes through the seam's tables;
# and none but those marked --gl (GL support's) imports a GL or WGL entry (gl*, wgl*)
# or reaches the GlFunctionTable (currentGlFunctionTable), so every GL call is made
# in gl/.
#
#   check_runtime_seam.sh [--gl] LIBRARY [[--gl] LIBRARY]...
#
# NM names the architecture's nm (default i686's); x64 names carry no leading
# underscore. A library nm cannot read fails, so that no check passes unread.
set -u
nm="${NM:-i686-w64-mingw32-nm}"
failures=0
report() { # name, what it must not do, the calls found
  if [ -z "$3" ]; then
    echo "[ PASS ] $1 $2 itself"
  else
    echo "[ FAIL ] $1 does what it must not: $2 itself:"; echo "$3" | sed 's/^/  /'
    failures=$((failures + 1))
  fi
}
gl_allowed=no
for library in "$@"; do
  if [ "$library" = --gl ]; then
    gl_allowed=yes
    continue
  fi
  name=$(basename "$library")
  if ! listed=$("$nm" -u "$library" 2>&1); then
    report "$name" "is read by $nm" "$listed"
    gl_allowed=no
    continue
  fi
  symbols=$(awk '{print $NF}' <<< "$listed" | sort -u)
  report "$name" "calls no runtime entry" "$(grep -E '^_?(ovr_|xr[A-Z])' <<< "$symbols")"
  if [ "$gl_allowed" = no ]; then
    report "$name" "makes no GL call" "$(grep -E '^__imp__?w?gl[A-Z]|^_?currentGlFunctionTable$' <<< "$symbols")"
  fi
  gl_allowed=no
done
exit "$failures"
