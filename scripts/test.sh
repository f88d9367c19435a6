#!/usr/bin/env bash
# Builds everything and runs every test. The preset is dev, or the one given
# (asan: AddressSanitizer and UndefinedBehaviorSanitizer; tsan:
# ThreadSanitizer).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"
scripts/deps.sh test
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"
