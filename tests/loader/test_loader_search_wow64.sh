#!/usr/bin/env bash
# The runtime search in a 64-bit Windows, where the registry has two views: the
# install key in the 32-bit view, a decoy in the 64-bit view. Either build reads the
# 32-bit view (the vendor's installer writes it there), and finds its own bit
# depth's runtime in the folder. A 32-bit Wine prefix has one view for both, so
# this runs the search child in a 64-bit (WoW64) prefix of its own, made under the
# build folder on first use, with no display; its Wine server is stopped at the end.
#
#   test_loader_search_wow64.sh BUILD_DIR SEARCH_CHILD_EXE RUNTIME_DLL
set -u
build="$1"
child="$2"
runtime="$3"
if [ ! -x /usr/lib/wine/wine64 ]; then
  echo "[ FAIL ] 64-bit Wine is not installed (scripts/install-deps.sh installs wine64)"
  exit 1
fi
testbed="$build/testbed-wow64"
export WINEPREFIX="$testbed/prefix" WINEARCH=win64 WINEDEBUG=-all DISPLAY=
unset LIBOVR_DLL_DIR
mkdir -p "$testbed"
trap 'timeout 30 wineserver -k >/dev/null 2>&1 </dev/null' EXIT
if ! grep -qx '#arch=win64' "$WINEPREFIX/system.reg" 2>/dev/null; then
  echo "preparing a 64-bit Wine prefix in $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  timeout -k 10 240 /usr/lib/wine/wine64 wineboot -i >"$testbed/wineboot.log" 2>&1 </dev/null
  timeout 60 wineserver -w </dev/null
  grep -qx '#arch=win64' "$WINEPREFIX/system.reg" || { echo "[ FAIL ] no 64-bit prefix"; tail "$testbed/wineboot.log"; exit 1; }
fi

drive="$WINEPREFIX/drive_c"
rm -rf "$drive/zarnik_wow64"
for view in 32 64; do
  mkdir -p "$drive/zarnik_wow64/install$view/Support/oculus-runtime"
  cp "$runtime" "$drive/zarnik_wow64/install$view/Support/oculus-runtime/"
  timeout 60 wine reg add 'HKLM\Software\Oculus VR, LLC\Oculus' /v Base /t REG_SZ \
    /d "C:\\zarnik_wow64\\install$view\\" /f "/reg:$view" >/dev/null 2>&1 </dev/null ||
    { echo "[ FAIL ] cannot write the key in the $view-bit view"; exit 1; }
done
cp "$child" "$drive/zarnik_wow64/"
timeout 60 wine 'C:\zarnik_wow64\loader_search_child.exe' 'C:\zarnik_wow64\result.txt' </dev/null
loaded="$(head -n 1 "$drive/zarnik_wow64/result.txt" 2>/dev/null | tr -d '\r' | tr 'A-Z' 'a-z')"
expected="c:\\zarnik_wow64\\install32\\support\\oculus-runtime\\$(basename "$runtime" | tr 'A-Z' 'a-z')"
if [ "$loaded" = "$expected" ]; then
  echo "[ PASS ] the 32-bit view's install key is read: $loaded"
  exit 0
fi
echo "[ FAIL ] loaded \"$loaded\", expected \"$expected\""
exit 1
