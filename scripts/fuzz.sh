#!/usr/bin/env bash
# Builds every parser's libFuzzer target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time from seeds made
# of the recorded drive answers. A crash, a leak or undefined behaviour fails.
# Usage: scripts/fuzz.sh [seconds per target, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
fixtures=${KEL_FIXTURES:-../shared/fixtures}

CC=clang CXX=clang++ cmake -S . -B build/fuzz -DKEL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j2

seeds=build/fuzz/seeds
rm -rf "$seeds"
python3 scripts/fuzz_seeds.py "$fixtures" "$seeds"

shopt -s nullglob
passed=0
failed=0
for target in build/fuzz/*_fuzz; do
  name=$(basename "$target")
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  if "$target" -max_total_time="$seconds" -print_final_stats=0 "$corpus" "$seeds/$name" \
       >"build/fuzz/$name.log" 2>&1; then
    echo "fuzz $name: no crash in ${seconds} s"
    passed=$((passed + 1))
  else
    echo "fuzz $name: FAILED (build/fuzz/$name.log)"
    tail -n 40 "build/fuzz/$name.log"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
