#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from what the project's .clang-format
# writes; prints each such file's difference.
set -euo pipefail
cd "$(dirname "$0")/.."
check_one() {
  clang-format --style=file "$1" | diff -u --label "$1" --label "$1 (formatted)" "$1" - | head -n 20
  [ "${PIPESTATUS[1]}" -eq 0 ]
}
export -f check_one
if ! git ls-files -z -- '*.cpp' '*.h' '*.cc' '*.hpp' |
    xargs -0 -n 16 -P "$(nproc)" bash -c 'status=0; for f; do check_one "$f" || status=1; done; exit $status' _; then
  echo "check_format: run clang-format -i on the files above" >&2
  exit 1
fi
