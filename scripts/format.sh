#!/usr/bin/env bash
# Formats every C++ file the repository tracks with the house style in .clang-format.
#   scripts/format.sh           rewrite the files in place
#   scripts/format.sh --check   change nothing; list the files that differ and exit 1 if any do
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$tool" ]; then
  echo "format: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 2
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  # clang-format names each file and line that differs; any difference fails the check.
  report=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 20 "$tool" --dry-run --Werror 2>&1 || true)
  differ=$(grep -o '^[^:]*\.\(cpp\|h\):[0-9]*' <<<"$report" | sort -u || true)
  if [ -n "$differ" ]; then
    sed 's/^/format: differs from .clang-format: /' <<<"$differ"
    echo "format: run scripts/format.sh to fix" >&2
    exit 1
  fi
  exit 0
fi
printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 20 "$tool" -i
