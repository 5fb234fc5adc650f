#!/usr/bin/env bash
# Start-up against xmessage, on a private Xvfb without a window manager, fresh home each
# run, runs of both interleaved: the time from exec until checkpass's window is fully drawn
# (its last start-up drawing, seen through DAMAGE) against xmessage's window mapped, and the
# peak resident memory of each once shown (checkpass before any query).
#   bench/startup.sh [BUILD_FOLDER] [RUNS]
# BUILD_FOLDER defaults to build/release (it needs bench/startup_probe and app/checkpass);
# RUNS defaults to 9. Prints the medians and the ratios against xmessage (goals: drawn
# <= 1.2 x xmessage mapped, peak memory <= 2.5 x xmessage).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build/release}")
runs=${2:-9}
source "$here/x11_peers.sh"
probe="$build/bench/startup_probe"
program="$build/app/checkpass"
locale=${CHECKPASS_BENCH_LOCALE:-zh_CN.UTF-8}
start_display

field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
: >"$work/xmessage" >"$work/checkpass"
for run in $(seq "$runs"); do
  # shellcheck disable=SC2046
  env $(fresh_home "x$run") "$probe" -- xmessage -name checkpass-peer \
    "Is this password leaked?" >>"$work/xmessage" || echo "startup: an xmessage run failed" >&2
  # shellcheck disable=SC2046
  env $(fresh_home "c$run") LC_ALL="$locale" CHECKPASS_BACKEND=x11 \
    CHECKPASS_SERVER=127.0.0.1:9 "$probe" -- "$program" >>"$work/checkpass" ||
    echo "startup: a checkpass run failed" >&2
done

x_map=$(field mapped_ms <"$work/xmessage" | median)
x_drawn=$(field drawn_ms <"$work/xmessage" | median)
x_hwm=$(field hwm_kb <"$work/xmessage" | median)
c_map=$(field mapped_ms <"$work/checkpass" | median)
c_drawn=$(field drawn_ms <"$work/checkpass" | median)
c_hwm=$(field hwm_kb <"$work/checkpass" | median)
c_draws=$(field draws <"$work/checkpass" | median)

printf 'medians of %d runs each (%s)      mapped ms   drawn ms   peak RSS kB\n' "$runs" "$locale"
printf '  xmessage                         %9s  %9s  %12s\n' "$x_map" "$x_drawn" "$x_hwm"
printf '  checkpass                        %9s  %9s  %12s   (%s drawing requests seen)\n' \
  "$c_map" "$c_drawn" "$c_hwm" "$c_draws"
printf 'checkpass mapped / xmessage mapped:       %s\n' "$(ratio "$c_map" "$x_map")"
printf 'checkpass drawn / xmessage mapped:        %s  (goal <= 1.2)\n' "$(ratio "$c_drawn" "$x_map")"
printf 'checkpass peak RSS / xmessage peak RSS:   %s  (goal <= 2.5)\n' "$(ratio "$c_hwm" "$x_hwm")"
