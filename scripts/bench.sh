#!/usr/bin/env bash
# Builds the benchmarks (bench preset, Release) and runs each; --brief runs
# each benchmark once, briefly, only to show that it still works. Then runs
# the decipher and the first load again from the bench-o2 preset
# (RelWithDebInfo, -O2) and prints each one's -O2 time over its -O3 time.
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

# The load's figures must hold in the build type that distributions use.
o2=build/bench-o2
cmake --preset bench-o2 >/dev/null
cmake --build --preset bench-o2 --target correction_data_bench
echo "== correction_data_bench, -O2 against -O3 (medians of 5)"
[ "${1:-}" = "--brief" ] && echo "(--brief: too few iterations for the ratios to mean anything)"
for dir in "$build" "$o2"; do
  (cd "$dir/bench" && ./correction_data_bench "${args[@]}" --benchmark_repetitions=5 \
     --benchmark_filter='^BM_(Decipher|FirstLoad|FirstLoadFreshProcess/manual_time)$' \
     --benchmark_report_aggregates_only=true --benchmark_out=o2-o3.csv \
     --benchmark_out_format=csv >/dev/null) || status=1
done
awk -F, -v goal=1.15 '
  FNR == 1 { file++ }
  $1 ~ /_median"$/ {
    name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
    time[file, name] = $3; if (file == 1) order[++n] = name
  }
  END {
    for (i = 1; i <= n; i++) {
      name = order[i]; r = time[2, name] / time[1, name]
      printf "ratio %s -O2 / -O3 = %.3f (%.0f / %.0f us; goal <= %.2f: %s)\n", name, r,
             time[2, name], time[1, name], goal, r <= goal ? "met" : "missed"
    }
  }' "$build/bench/o2-o3.csv" "$o2/bench/o2-o3.csv"
exit $status
