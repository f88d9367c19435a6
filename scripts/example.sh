#!/usr/bin/env bash
# Builds the library and runs the example host on the built-in correction data.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh example
cmake --preset dev >/dev/null
cmake --build --preset dev --target qv_example_host
run_dir=build/dev/example-run
rm -rf "$run_dir" && mkdir -p "$run_dir"
cp build/dev/examples/qv_example_host "$run_dir/"
"$run_dir/qv_example_host"
