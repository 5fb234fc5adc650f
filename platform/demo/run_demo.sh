#!/usr/bin/env bash
# Runs the demonstration program under a private Xvfb, types and pastes into its edit box,
# hovers for the tooltip, opens the context menu, and writes screenshots:
#   run_demo.sh <build folder> <output folder>
set -euo pipefail
build=${1:?build folder}
out=${2:?output folder}
mkdir -p "$out"
demo="$build/platform/demo/platform_demo"
shot="$build/platform/tests/x11/window_png"

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb_pid <&3
read -r number <&3
export DISPLAY=":$number"
export CHECKPASS_BACKEND=x11
"$demo" & demo_pid=$!
cleanup() { kill "$demo_pid" 2>/dev/null || true; kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
sleep 1

# The edit box is at 130,48 in a window at 200,160.
xdotool mousemove 400 222 click 1
xdotool type --delay 40 "hello 口令 "
printf 'pasted 粘贴' | xclip -selection clipboard -loops 1 -i
xdotool key ctrl+v
xdotool mousemove 420 265 click 1 type --delay 40 "secret"
xdotool mousemove 360 220 sleep 1.2
"$shot" - "$out/demo.png"
xdotool click 3
sleep 0.4
"$shot" - "$out/demo-context-menu.png"
xdotool key Escape
echo "screenshots in $out"
