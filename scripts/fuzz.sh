#!/usr/bin/env bash
# Builds the native libFuzzer targets of the GL string readers (version parser,
# extension-list scan) with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs each for a bounded time. Exits non-zero on any build failure or finding.
#
#   fuzz.sh [-B BUILD_DIR]       the fuzzers go to BUILD_DIR/fuzz (default: build)
#   ZARNIK_FUZZ_SECONDS      seconds per fuzzer (default 15)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
zarnik_take_build_dir build "$@"
if [ ${#zarnik_args[@]} -gt 0 ]; then
  echo "usage: scripts/fuzz.sh [-B BUILD_DIR]" >&2
  exit 2
fi
root="$zarnik_root"
out="$zarnik_build/fuzz"
seconds="${ZARNIK_FUZZ_SECONDS:-15}"
cxx="${ZARNIK_FUZZ_CXX:-clang++-14}"
command -v "$cxx" >/dev/null 2>&1 || cxx=clang++
if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "fuzz: no clang++ found; run scripts/install-deps.sh first" >&2
  exit 127
fi

# The readers are included by their folder ("gl/gl_strings.h"): an include root that
# holds only gl/, as the cross build has.
mkdir -p "$out/include-root"
ln -sfn "$root/gl" "$out/include-root/gl"
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
       -Wall -Wextra -I"$out/include-root")

run_fuzzer() {
  local name="$1" seeds="$2"
  local bin="$out/$name"
  "$cxx" "${flags[@]}" "$root/fuzz/$name.cpp" "$root/gl/gl_strings.cpp" -o "$bin"
  # New inputs go to a scratch corpus, so the committed seeds stay as they are.
  local corpus="$out/corpus-$name"
  rm -rf "$corpus" && mkdir -p "$corpus"
  echo "fuzz: $name for ${seconds}s"
  (cd "$out" && "$bin" -max_total_time="$seconds" -runs=5000000 -max_len=512 -timeout=5 \
      -rss_limit_mb=1024 -print_final_stats=1 "$corpus" "$root/fuzz/corpus/$seeds" 2>"$out/$name.log") || {
    tail -40 "$out/$name.log" >&2
    echo "fuzz: $name found a fault (full log: $out/$name.log)" >&2
    return 1
  }
  grep -E '^stat::number_of_executed_units' "$out/$name.log" || true
}

status=0
run_fuzzer fuzz_gl_version_string version || status=1
run_fuzzer fuzz_extension_list extensions || status=1
exit "$status"
