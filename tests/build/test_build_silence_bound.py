"""Every test that runs a Windows program under Wine carries a silence bound, so a
program that hangs is stopped and named instead of holding the run until its timeout.
Read from CTest's own listing of the build's tests.

    test_build_silence_bound.py CTEST BUILD_DIR
"""
import json
import subprocess
import sys

ctest, build = sys.argv[1], sys.argv[2]
listing = json.loads(subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"], check=True,
                                    capture_output=True, text=True).stdout)
wine_tests, unbounded = 0, []
for test in listing["tests"]:
    command = test.get("command", [])
    if not any(part.endswith("wine-run.sh") for part in command):
        continue
    wine_tests += 1
    bound = command[command.index("--silence") + 1] if "--silence" in command[:-1] else ""
    if not (bound.isdigit() and int(bound) > 0):
        unbounded.append(test["name"])
print(f"{wine_tests} Wine tests, {len(unbounded)} without a silence bound")
for name in unbounded:
    print(f"  no --silence: {name}")
sys.exit(0 if wine_tests > 0 and not unbounded else 1)
