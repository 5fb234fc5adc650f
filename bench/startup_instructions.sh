#!/usr/bin/env bash
# Instructions of a start-up, counted by callgrind (repeatable, unlike times on a busy
# machine): checkpass from exec until SECONDS after its window is shown, on a private Xvfb
# without a window manager, in a fresh home made warm by one run first (a run in the cold
# home is counted too), nothing typed. With CHECKPASS_BASELINE_BUILD the same for a second
# build. Prints the totals and the functions that cost most.
#   bench/startup_instructions.sh [BUILD_FOLDER] [SECONDS]
# BUILD_FOLDER defaults to build/release; SECONDS to 3. CHECKPASS_BENCH_LOCALE: the locale
# (default zh_CN.UTF-8).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build/release}")
seconds=${2:-3}
source "$here/x11_peers.sh"
locale=${CHECKPASS_BENCH_LOCALE:-zh_CN.UTF-8}
baseline=${CHECKPASS_BASELINE_BUILD:+$(realpath "$CHECKPASS_BASELINE_BUILD")}
start_display

# count NAME PROGRAM [warm]: callgrind's total for one start-up of PROGRAM.
count() {
  local name=$1 program=$2 home
  home="$(fresh_home "$name") LC_ALL=$locale CHECKPASS_BACKEND=x11 CHECKPASS_SERVER=127.0.0.1:9"
  if [ "${3:-}" = warm ]; then
    # shellcheck disable=SC2086
    env $home "$program" &
    local warm=$!
    sleep 2
    kill "$warm"
    wait "$warm" 2>/dev/null || true
  fi
  # shellcheck disable=SC2086
  env $home valgrind --tool=callgrind --callgrind-out-file="$work/$name.out" "$program" \
    >/dev/null 2>&1 &
  local pid=$!
  started_pids+=("$pid")
  for _ in $(seq 150); do  # until the window shows (valgrind starts slowly)
    xwininfo -root -children 2>/dev/null | grep -q 'Qelmor' && break
    sleep 0.1
  done
  sleep "$seconds"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  sed -n 's/^\(summary\|totals\): *\([0-9]*\).*/\2/p' "$work/$name.out" | head -1
}

report() {  # report LABEL BUILD
  local warm cold
  warm=$(count "${1}_warm" "$2/app/checkpass" warm)
  cold=$(count "${1}_cold" "$2/app/checkpass")
  printf '%-10s %14s instructions (warm home)  %14s (first run in a home)\n' "$1" "$warm" "$cold"
  callgrind_annotate --auto=no "$work/${1}_warm.out" 2>/dev/null | sed -n '/^-\{20,\}$/,$p' |
    grep -E '^ *[0-9,]+ ' | sed -n '2,9p' | cut -c1-140 | sed 's/^/    /'
}

printf 'start-up until %s s after shown, %s; load average %s\n' "$seconds" "$locale" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
report checkpass "$build"
if [ -n "$baseline" ]; then report baseline "$baseline"; fi
