# Shared by the desktop benchmarks (sourced): a private Xvfb without a window manager, a
# work folder, fresh homes, and the processes started here stopped at the end.
#   start_display            sets DISPLAY to a private Xvfb (scale 1, 1024 x 768 x 24)
#   fresh_home NAME          makes $work/NAME a fresh home (its folders mode 0700) and prints
#                            the environment assignments that point a program at it
#   median                   the median of the numbers on standard input
work=$(mktemp -d)
started_pids=()
stop_started() {
  for pid in "${started_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop_started EXIT

start_display() {
  exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null & echo "pid $!")
  local _ pid number
  read -r _ pid <&3
  started_pids+=("$pid")
  read -r number <&3
  export DISPLAY=":$number"
}

fresh_home() {
  local home="$work/$1"
  rm -rf "$home"
  # Private, as the program wants its lock folder: a folder others can enter is refused.
  mkdir -p -m 0700 "$home" "$home/.config" "$home/.local" "$home/.local/share" "$home/.cache" \
    "$home/.local/state" "$home/lock"
  echo "HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share" \
    "XDG_CACHE_HOME=$home/.cache XDG_STATE_HOME=$home/.local/state CHECKPASS_LOCK_DIR=$home/lock"
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else print v[int((NR + 1) / 2)] }'
}

# ratio A B: A / B with three decimals, "n/a" when B is zero.
ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "n/a"; else printf "%.3f\n", a / b }'
}
