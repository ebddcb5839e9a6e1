#!/usr/bin/env bash
# Formats the C++ sources with the house style (.clang-format).
#   scripts/format.sh          rewrites every tracked .cpp and .h in place
#   scripts/format.sh --check  changes nothing; lists the files that differ and fails if any do
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  bad=0
  for f in "${files[@]}"; do
    if ! clang-format --style=file "$f" | cmp -s - "$f"; then echo "not formatted: $f"; bad=1; fi
  done
  [ "$bad" = 0 ] && echo "format: ${#files[@]} files follow .clang-format"
  exit "$bad"
fi
clang-format -i --style=file "${files[@]}"
