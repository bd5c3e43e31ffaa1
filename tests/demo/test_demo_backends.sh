#!/usr/bin/env bash
# The demo's script on both backends shows the same pictures: zarnik_demo.exe runs
# on the vendor's path (the simulated headset) and on OpenXR (the simulated OpenXR
# runtime, in the OpenXR test bed), and every key frame and the contact sheet of one
# run match the other's: the same size, and per eye the same scene, allowing for the
# few edge pixels that the runtimes' slightly different clocks (vsync against
# predicted display time, a fraction of a frame) move.
#
#   test_demo_backends.sh SOURCE_DIR BUILD_DIR OPENXR_TESTBED
set -euo pipefail
src="$1"
build="$2"
openxr_bed="$3"
work="$build/tests/demo/backends"
rm -rf "$work"
mkdir -p "$work"

run() { # name, test bed, extra arguments
  local status=0
  (cd "$work" && "$src/scripts/wine-run.sh" --testbed "$2" --keep --timeout 240 --silence 30 \
     "$build/bin/zarnik_demo.exe" --out "$1" --frames 24 --eye 168x200 "${@:3}" >"$1.log" 2>&1 </dev/null) ||
    status=$?
  if [ "$status" -ne 0 ] || ! grep -q "quitVR called in frame 24" "$work/$1/summary.txt"; then
    echo "FAILED: the $1 run ended with status $status"
    cat "$work/$1.log"
    exit 1
  fi
}
run libovr "$build/testbed" --runtime libovr
run openxr "$openxr_bed" --runtime openxr
grep -q "through OpenXR" "$work/openxr.log" || { echo "FAILED: the OpenXR run did not say so"; exit 1; }

python3 - "$work/libovr/raw" "$work/openxr/raw" <<'PY'
import os, sys

def ppm(path):
    data = open(path, 'rb').read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    return int(fields[1]), int(fields[2]), data[at + 1:]

a_dir, b_dir = sys.argv[1], sys.argv[2]
names = sorted(os.listdir(a_dir))
failed = False
if names != sorted(os.listdir(b_dir)) or len(names) != 11:
    print("FAILED: the runs wrote different pictures:", names, sorted(os.listdir(b_dir)))
    sys.exit(1)
for name in names:
    wa, ha, pa = ppm(os.path.join(a_dir, name))
    wb, hb, pb = ppm(os.path.join(b_dir, name))
    if (wa, ha) != (wb, hb):
        print(f"FAILED: {name} is {wa}x{ha} on the vendor's path, {wb}x{hb} on OpenXR")
        failed = True
        continue
    pixels = wa * ha
    differing = sum(1 for i in range(0, len(pa), 3) if max(abs(pa[i + k] - pb[i + k]) for k in range(3)) > 48)
    share = differing / pixels
    print(f"{name}: {wa}x{ha}, {100 * share:.2f}% of the pixels differ")
    if share > 0.03:
        print(f"FAILED: {name} differs between the backends in {100 * share:.2f}% of its pixels")
        failed = True
sys.exit(1 if failed else 0)
PY
echo "PASSED: the demo's pictures are the same on both backends"
