#!/usr/bin/env bash
# Builds the benchmarks (bench preset, Release) and runs each; --brief runs
# each benchmark once, briefly, only to show that it still works.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh bench
cmake --preset bench >/dev/null
cmake --build --preset bench
build=build/bench
args=()
[ "${1:-}" = "--brief" ] && args+=(--benchmark_min_time=0.001)
status=0
for program in "$build"/bench/*_bench; do
  [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  (cd "$(dirname "$program")" && "./$(basename "$program")" "${args[@]}") || status=1
done
exit $status
