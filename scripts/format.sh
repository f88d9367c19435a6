#!/usr/bin/env bash
# Formats the C and C++ sources with clang-format and the project's
# .clang-format; --check changes nothing and fails when a file would change.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh format
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run --Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
