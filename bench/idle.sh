#!/usr/bin/env bash
# Idle wake-ups against xmessage, on a private Xvfb without a window manager: both shown,
# the pointer put somewhere, then left alone for 11 s; the wake-ups of every thread of each
# (voluntary and involuntary context switches) are counted over the next seconds. Two
# places of the pointer: away from both windows, and resting on checkpass's message area
# (where a tooltip shows) and on xmessage's button.
#   bench/idle.sh [BUILD_FOLDER] [SECONDS]
# BUILD_FOLDER defaults to build/release; SECONDS counted, default 10. Goal: checkpass
# wakes 0 times a second.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build/release}")
seconds=${2:-10}
source "$here/x11_peers.sh"
locale=${CHECKPASS_BENCH_LOCALE:-zh_CN.UTF-8}
start_display

switches() {  # every thread's context switches of process $1
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}

# shellcheck disable=SC2046
env $(fresh_home peer) xmessage -name checkpass-peer "Is this password leaked?" &
peer=$!
started_pids+=("$peer")
# shellcheck disable=SC2046
env $(fresh_home program) LC_ALL="$locale" CHECKPASS_BACKEND=x11 CHECKPASS_SERVER=127.0.0.1:9 \
  "$build/app/checkpass" &
program=$!
started_pids+=("$program")

window_of() {  # the visible window found by xdotool search ARGS...
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -1) && [ -n "$id" ] &&
      echo "$id" && return
    sleep 0.1
  done
  echo "no window for: $*" >&2
  exit 1
}
program_window=$(window_of --pid "$program")
# xmessage does not tell its process id; its instance name finds it.
peer_window=$(window_of --classname checkpass-peer)
eval "$(xdotool getwindowgeometry --shell "$program_window")"
px=$X py=$Y
# Beside each other, so that the pointer can rest on one without touching the other.
xdotool windowmove "$peer_window" $((px + 400)) "$py"
eval "$(xdotool getwindowgeometry --shell "$peer_window")"
qx=$((X + WIDTH / 2)) qy=$((Y + HEIGHT - 12))

measure() {  # place name, pointer x, pointer y
  xdotool mousemove "$2" "$3"
  sleep 11
  local p0 q0 p1 q1
  p0=$(switches "$program") q0=$(switches "$peer")
  sleep "$seconds"
  p1=$(switches "$program") q1=$(switches "$peer")
  local p q
  p=$(awk -v a="$p0" -v b="$p1" -v s="$seconds" 'BEGIN { printf "%.2f", (b - a) / s }')
  q=$(awk -v a="$q0" -v b="$q1" -v s="$seconds" 'BEGIN { printf "%.2f", (b - a) / s }')
  printf '  %-34s %10s %10s   ratio %s\n' "$1" "$p" "$q" "$(ratio "$p" "$q")"
}

printf 'wake-ups per second after 11 s idle    checkpass   xmessage   (goal: checkpass 0)\n'
measure "pointer away from both windows" 1010 760
measure "pointer on the message area / button" $((px + 150)) $((py + 140))
# xmessage's own resting place is its button, measured in the same way.
xdotool mousemove "$qx" "$qy"
sleep 11
q0=$(switches "$peer"); sleep "$seconds"; q1=$(switches "$peer")
printf '  %-34s %10s %10s\n' "xmessage with the pointer on its button" "-" \
  "$(awk -v a="$q0" -v b="$q1" -v s="$seconds" 'BEGIN { printf "%.2f", (b - a) / s }')"
