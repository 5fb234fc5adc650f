#!/usr/bin/env bash
# Instructions per keystroke (digest repainted) of the main window on the headless screen,
# against a bare EDIT control typing the same keys in the same run, counted by callgrind;
# with a short password (3 to 23 letters) and a long one (200 to 220). Then pinentry-gtk2's
# instructions for each of 20 letters typed into it on a private Xvfb (xdotool; callgrind's
# instrumentation on only while typing).
#   bench/keystroke.sh [BUILD_FOLDER]
# BUILD_FOLDER defaults to build/release (it needs bench/keystroke_bench). Goals: at most
# pinentry-gtk2's instructions a key, and the long password at most 1.1 x the short.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build/release}")
source "$here/x11_peers.sh"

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
printf 'main window long / short: %s (goal <= 1.1)\n' "$(ratio "$main200" "$main3")"

pinentry=$(command -v pinentry-gtk-2 || true)
if [ -z "$pinentry" ]; then
  echo "keystroke: no pinentry-gtk-2 (scripts/setup.sh installs it): no peer figure" >&2
  exit 0
fi
start_display
letters=20
# pinentry shows its dialog at GETPIN and reads its commands until it is ended.
(printf 'SETDESC Is this password leaked?\nGETPIN\n'; sleep 120) |
  env $(fresh_home pinentry) LC_ALL=C valgrind --tool=callgrind --instr-atstart=no \
    --callgrind-out-file="$work/pin.out" "$pinentry" >/dev/null 2>&1 &
peer_pid=$!
started_pids+=("$peer_pid")
for _ in $(seq 100); do  # until the dialog is shown (valgrind starts slowly)
  xwininfo -root -children 2>/dev/null | grep -q '"pinentry' && break
  sleep 0.2
done
sleep 3  # its start-up drawing done
callgrind_control -i on "$peer_pid" >/dev/null 2>&1
xdotool type --delay 20 "$(printf 'a%.0s' $(seq "$letters"))"
sleep 0.5
callgrind_control -d "$peer_pid" >/dev/null 2>&1
pin_total=$(cat "$work"/pin.out.* | sed -n 's/^\(summary\|totals\): *\([0-9]*\).*/\2/p' |
  awk '{ s += $1 } END { print s + 0 }')
pin=$(awk -v t="$pin_total" -v k="$letters" 'BEGIN { printf "%.0f", t / k }')
printf '  pinentry-gtk2, %d letters typed   %14s\n' "$letters" "$pin"
printf 'main window short / pinentry-gtk2: %s (goal <= 1)\n' "$(ratio "$main3" "$pin")"
