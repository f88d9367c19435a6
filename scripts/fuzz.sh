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
# Memory findings. A load may take 4 times its input plus 1 MiB: with inputs
# of at most 256 KiB that is 2 MiB, and any one allocation of that size or
# more is reported. The resident limit is the fuzzer's own baseline (about
# 35 MB at start, AddressSanitizer's quarantine of 256 MB, the corpus, about
# 460 MB after half a minute) with that bound and some room on top.
max_len=262144
malloc_limit_mb=2
rss_limit_mb=768
for name in correction_data; do
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  echo "== ${name}_fuzz for ${seconds} s"
  "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -max_len="$max_len" -malloc_limit_mb="$malloc_limit_mb" -rss_limit_mb="$rss_limit_mb" \
    "$corpus" "$build/fuzz/seeds/$name"
done
