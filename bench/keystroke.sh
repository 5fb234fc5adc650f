#!/usr/bin/env bash
# Instructions per keystroke (digest repainted) of the main window on the headless screen,
# against a bare EDIT control typing the same keys in the same run, counted by callgrind.
#   bench/keystroke.sh [BUILD_FOLDER]
# BUILD_FOLDER defaults to build/release (it needs bench/keystroke_bench). Goal: at most
# 0.6 M instructions a key.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build/release}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && valgrind --tool=callgrind --collect-atstart=no \
  --callgrind-out-file="$work/cg.out" "$build/bench/keystroke_bench") >"$work/log" 2>&1 || {
  cat "$work/log" >&2
  exit 1
}
keys=$(sed -n 's/^keys measured: \([0-9]*\).*/\1/p' "$work/log")
total_of() {  # instructions collected in the dump named $1
  local file
  file=$(grep -l "^desc: Trigger: Client Request: $1\$" "$work"/cg.out.* | head -1)
  sed -n 's/^\(summary\|totals\): *\([0-9]*\).*/\2/p' "$file" | head -1
}
main=$(total_of main-window)
peer=$(total_of bare-edit)
per_key() { awk -v t="$1" -v k="$keys" 'BEGIN { printf "%.0f", t / k }'; }
printf 'instructions per keystroke, %s keys each\n' "$keys"
printf '  main window (digest repainted)   %10s\n' "$(per_key "$main")"
printf '  bare EDIT control                %10s\n' "$(per_key "$peer")"
printf 'main window / bare edit: %s; main window / goal of 600000: %s\n' \
  "$(awk -v a="$main" -v b="$peer" 'BEGIN { printf "%.2f", a / b }')" \
  "$(awk -v a="$main" -v k="$keys" 'BEGIN { printf "%.2f", a / k / 600000 }')"
