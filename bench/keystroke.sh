#!/usr/bin/env bash
# Instructions per keystroke (digest repainted) of the main window on the headless screen,
# against a bare EDIT control typing the same keys in the same run, counted by callgrind;
# with a short password (3 to 23 letters) and a long one (200 to 220).
#   bench/keystroke.sh [BUILD_FOLDER]
# BUILD_FOLDER defaults to build/release (it needs bench/keystroke_bench). Goals: at most
# 0.32 M instructions a key (pinentry-gtk2's), and the long password at most 1.1 x the short.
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
per_key() { awk -v t="$1" -v k="$keys" 'BEGIN { printf "%.0f", t / k }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
main3=$(per_key "$(total_of main-window-3)")
main200=$(per_key "$(total_of main-window-200)")
peer3=$(per_key "$(total_of bare-edit-3)")
peer200=$(per_key "$(total_of bare-edit-200)")
printf 'instructions per keystroke, %s keys each     3-23 letters   200-220 letters\n' "$keys"
printf '  main window (digest repainted)   %14s  %16s\n' "$main3" "$main200"
printf '  bare EDIT control                %14s  %16s\n' "$peer3" "$peer200"
printf 'main window / bare edit: %s (short), %s (long)\n' "$(ratio "$main3" "$peer3")" \
  "$(ratio "$main200" "$peer200")"
printf 'main window long / short: %s (goal <= 1.1); short / 320000 (pinentry-gtk2): %s\n' \
  "$(ratio "$main200" "$main3")" "$(ratio "$main3" 320000)"
