#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset, clang) and runs each for a bounded
# time: the seconds given, 60 by default. New inputs collect in the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
scripts/deps.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
build=build/fuzz
for name in correction_data; do
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  echo "== ${name}_fuzz for ${seconds} s"
  "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    "$corpus" "$build/fuzz/seeds/$name"
done
