#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs each; --brief runs each benchmark
# once, briefly, only to show that it still works.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF \
      -DQV_COMMON_DATA_DIR="$PWD/$build/common-data" >/dev/null
cmake --build "$build"
args=()
[ "${1:-}" = "--brief" ] && args+=(--benchmark_min_time=0.001)
status=0
for program in "$build"/bench/*_bench; do
  [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  (cd "$(dirname "$program")" && "./$(basename "$program")" "${args[@]}") || status=1
done
exit $status
