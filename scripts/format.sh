#!/usr/bin/env bash
# Formats the C++ sources with the house style (.clang-format).
#   scripts/format.sh          rewrites every tracked .cpp and .h in place
#   scripts/format.sh --check  changes nothing; lists the files that differ and fails if any do
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  # clang-format reads its style once per process, which costs more than
  # checking a file: a hundred files to a process, as many processes as cores.
  status=0
  report=$(printf '%s\0' "${files[@]}" | xargs -0 -n 100 -P "$(nproc)" \
    clang-format --style=file --dry-run --Werror 2>&1) || status=$?
  unformatted=$(grep ': error: code should be clang-formatted' <<<"$report" | cut -d: -f1 | sort -u || true)
  if [ -n "$unformatted" ]; then
    sed 's/^/not formatted: /' <<<"$unformatted"
    exit 1
  elif [ "$status" != 0 ]; then
    echo "$report" >&2
    echo "format: clang-format failed" >&2
    exit 1
  fi
  echo "format: ${#files[@]} files follow .clang-format"
  exit 0
fi
clang-format -i --style=file "${files[@]}"
