#!/usr/bin/env bash
# Nothing above the runtime seam calls a runtime itself, and nothing outside GL
# support calls GL: no library named imports an entry of the vendor's interface
# (ovr_*) or of OpenXR's (xr*), so every runtime call goes through the seam's tables;
# and none but those marked --gl (GL support's) imports a GL or WGL entry (gl*, wgl*)
# or reaches the GlFunctionTable (currentGlFunctionTable), so every GL call is made
# in gl/.
#
#   NM=<the architecture's nm> check_runtime_seam.sh [--gl] LIBRARY [[--gl] LIBRARY]...
#
# x86 names carry a leading underscore (_ovr_Initialize, __imp__glBindTexture), x64
# names none (ovr_Initialize, __imp_glBindTexture).
set -u
nm="${NM:?give NM, the nm of the architecture of the libraries}"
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
  # An nm of the other architecture reads nothing: that must not pass as "no calls".
  # (nm lists an archive of objects it cannot read with status 0, saying so on stderr.)
  if ! listing=$("$nm" -u "$library" 2>&1) || grep -q "file format not recognized" <<< "$listing"; then
    echo "[ FAIL ] $name cannot be read by $nm:"; echo "$listing" | sed 's/^/  /'
    failures=$((failures + 1))
    gl_allowed=no
    continue
  fi
  symbols=$(awk 'NF {print $NF}' <<< "$listing" | sort -u)
  report "$name" "calls no runtime entry" "$(grep -E '^_?(ovr_|xr[A-Z])' <<< "$symbols")"
  if [ "$gl_allowed" = no ]; then
    report "$name" "makes no GL call" "$(grep -E '^__imp__?w?gl[A-Z]|^_?currentGlFunctionTable$' <<< "$symbols")"
  fi
  gl_allowed=no
done
exit "$failures"
