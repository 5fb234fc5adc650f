#!/usr/bin/env bash
# Start-up and typing against the plain X password dialog x11-ssh-askpass and xmessage in
# the C locale, with pinentry-gtk2 as a toolkit dialog, on a private Xvfb without a window
# manager, runs of all interleaved, each in a fresh home (checkpass's made warm by one
# unmeasured run first, as every run after a user's first is; a run in a cold home is
# reported apart). Figures, watched from outside through DAMAGE (bench/startup_probe):
#   drawn ms    exec until the window's last start-up drawing
#   PSS kB      proportional set size once shown (checkpass before any query)
#   key us      a typed letter until the window's first drawing for it (the median of
#               KEYS letters; xmessage takes no typing)
#   bench/startup.sh [BUILD_FOLDER] [RUNS]
# BUILD_FOLDER defaults to build/release (it needs bench/startup_probe and app/checkpass);
# RUNS defaults to 9. CHECKPASS_BASELINE_BUILD names a second build folder whose checkpass
# runs in the same rounds (a before/after comparison); CHECKPASS_BENCH_LOCALE the locale of
# checkpass (default zh_CN.UTF-8); KEYS the letters typed (default 20). Goals: drawn <= 1.2 x
# x11-ssh-askpass, PSS <= 2 x xmessage, key <= 1.1 x x11-ssh-askpass.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build/release}")
runs=${2:-9}
keys=${KEYS:-20}
source "$here/x11_peers.sh"
probe="$build/bench/startup_probe"
locale=${CHECKPASS_BENCH_LOCALE:-zh_CN.UTF-8}
askpass=/usr/libexec/ssh-askpass/x11-ssh-askpass
pinentry=$(command -v pinentry-gtk-2 || true)
baseline=${CHECKPASS_BASELINE_BUILD:+$(realpath "$CHECKPASS_BASELINE_BUILD")}
for needed in "$askpass" "$(command -v xmessage)" "$pinentry"; do
  [ -x "$needed" ] || { echo "startup: missing peer ${needed:-pinentry-gtk-2} (scripts/setup.sh)" >&2; exit 1; }
done
start_display

field() { sed -n "s/.*$1=\([0-9.-]*\).*/\1/p"; }
# run NAME HOME_ENV... -- PROGRAM: one probed run, its figures appended to $work/NAME.
run() {
  local name=$1
  shift
  "$@" >>"$work/$name" || echo "startup: a $name run failed" >&2
}
checkpass_env() {  # checkpass_env HOME_NAME: the environment of a checkpass run
  # shellcheck disable=SC2046
  echo $(fresh_home "$1") LC_ALL="$locale" CHECKPASS_BACKEND=x11 CHECKPASS_SERVER=127.0.0.1:9
}
warm() {  # warm ENVIRONMENT PROGRAM: one unmeasured run, leaving the home as used
  # shellcheck disable=SC2086
  env $1 "$probe" --settle-ms 100 -- "$2" >/dev/null || true
}
programs=(checkpass)
[ -n "$baseline" ] && programs+=(baseline)
for name in askpass xmessage pinentry checkpass checkpass_cold baseline; do : >"$work/$name"; done

for r in $(seq "$runs"); do
  # shellcheck disable=SC2046
  run askpass env $(fresh_home "a$r") LC_ALL=C "$probe" --keys "$keys" -- "$askpass"
  # shellcheck disable=SC2046
  run xmessage env $(fresh_home "x$r") LC_ALL=C "$probe" -- xmessage -name checkpass-peer \
    "Is this password leaked?"
  # pinentry shows its dialog at GETPIN and reads its commands until the probe ends it.
  # shellcheck disable=SC2046
  run pinentry env $(fresh_home "p$r") "$probe" --keys "$keys" -- "$pinentry" \
    < <(printf 'SETDESC Is this password leaked?\nGETPIN\n'; sleep 30)
  # shellcheck disable=SC2046
  run checkpass_cold env $(checkpass_env "k$r") "$probe" -- "$build/app/checkpass"
  home=$(checkpass_env "c$r")
  warm "$home" "$build/app/checkpass"
  # shellcheck disable=SC2086
  run checkpass env $home "$probe" --keys "$keys" -- "$build/app/checkpass"
  if [ -n "$baseline" ]; then
    home=$(checkpass_env "b$r")
    warm "$home" "$baseline/app/checkpass"
    # shellcheck disable=SC2086
    run baseline env $home "$probe" --keys "$keys" -- "$baseline/app/checkpass"
  fi
done

med() { field "$2" <"$work/$1" | median; }
row() {  # row LABEL NAME
  printf '  %-30s %9s %9s %9s %9s\n' "$1" "$(med "$2" drawn_ms)" "$(med "$2" pss_kb)" \
    "$(med "$2" hwm_kb)" "$(med "$2" key_us)"
}
printf 'medians of %d runs each; checkpass in %s; load average %s\n' "$runs" "$locale" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '  %-30s %9s %9s %9s %9s\n' "" "drawn ms" "PSS kB" "peak kB" "key us"
row "x11-ssh-askpass (C)" askpass
row "xmessage (C)" xmessage
row "pinentry-gtk2" pinentry
row "checkpass" checkpass
row "checkpass, first run in a home" checkpass_cold
[ -n "$baseline" ] && row "checkpass baseline build" baseline
for name in "${programs[@]}"; do
  printf '%s drawn / x11-ssh-askpass drawn: %s (goal <= 1.2)\n' "$name" \
    "$(ratio "$(med "$name" drawn_ms)" "$(med askpass drawn_ms)")"
  printf '%s PSS / xmessage PSS:          %s (goal <= 2)\n' "$name" \
    "$(ratio "$(med "$name" pss_kb)" "$(med xmessage pss_kb)")"
  printf '%s key / x11-ssh-askpass key:   %s (goal <= 1.1)\n' "$name" \
    "$(ratio "$(med "$name" key_us)" "$(med askpass key_us)")"
done
