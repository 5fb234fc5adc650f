#!/usr/bin/env bash
# Screenshots of the program under a private Xvfb, in Chinese and in English, with a leaked
# and a not-leaked password checked against the reference service:
#   scripts/screenshots.sh BUILD_FOLDER OUTPUT_FOLDER
# BUILD_FOLDER is a build with tests (it has the window_png tool). Writes
# main-window-{zh,en}-{start,leaked,not-leaked}.png, and the same at a desktop scale of 200 %
# (main-window-{zh,en}-{start,leaked,not-leaked}-200.png).
set -euo pipefail
build=$(realpath "${1:?build folder}")
out=$(realpath -m "${2:?output folder}")
mkdir -p "$out"
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb_pid <&3
pids+=("$xvfb_pid")
read -r number <&3
export DISPLAY=":$number" CHECKPASS_BACKEND=x11 HOME="$work/home"
mkdir -p "$HOME"

printf '123456\n' > "$work/leaks.txt"
"$build/server/checkpass-server" --listen 127.0.0.1:0 --leaks "$work/leaks.txt" > "$work/server.out" &
pids+=("$!")
for _ in $(seq 50); do grep -q listening "$work/server.out" && break; sleep 0.1; done
# The range exchange over a URL, as the installed program asks: the verdict names the service
# and the size of its list.
export CHECKPASS_SERVER=http://$(sed -n 's/.*listening on \([^ ]*\) .*/\1/p' "$work/server.out")
export CHECKPASS_QUERY=range

shoot() {  # locale, short language name, password, verdict name[, scale]
  local scale=${5:-1} suffix=
  [ "$scale" = 1 ] || suffix=-$((scale * 100))
  LC_ALL=$1 CHECKPASS_SCALE=$scale "$build/app/checkpass" & local program=$!
  local window=
  for _ in $(seq 50); do
    window=$(xdotool search --onlyvisible --name 'Qelmor' 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.1
  done
  eval "$(xdotool getwindowgeometry --shell "$window")"
  if [ -n "$3" ]; then
    xdotool mousemove $((X + 150 * scale)) $((Y + 53 * scale)) click 1
    xdotool type --delay 30 "$3"
    xdotool key Return
  fi
  sleep 0.5
  local title
  title=$(xdotool getwindowname "$window")
  "$build/platform/tests/x11/window_png" "$title" "$out/main-window-$2-$4$suffix.png"
  kill "$program"; wait "$program" 2>/dev/null || true
}

for scale in 1 2; do
  shoot zh_CN.UTF-8 zh '' start "$scale"
  shoot zh_CN.UTF-8 zh 123456 leaked "$scale"
  shoot zh_CN.UTF-8 zh 'correct horse battery' not-leaked "$scale"
  shoot en_US.UTF-8 en '' start "$scale"
  shoot en_US.UTF-8 en 123456 leaked "$scale"
  shoot en_US.UTF-8 en 'correct horse battery' not-leaked "$scale"
done
echo "screenshots in $out"
