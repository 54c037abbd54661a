#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it (style in .clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
if [ ${#files[@]} -eq 0 ]; then exit 0; fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/court-format.$$; then
  grep -E '^[^ ].*: (error|warning):' /tmp/court-format.$$ | cut -d: -f1 | sort -u | sed 's/^/format: not formatted: /'
  rm -f /tmp/court-format.$$
  echo "format: run 'clang-format -i' on the files above (style in .clang-format)"
  exit 1
fi
rm -f /tmp/court-format.$$
echo "format: ${#files[@]} files formatted"
