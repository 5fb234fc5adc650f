#!/usr/bin/env bash
# Runs the Windows build of the oracle checks under Wine, headless: a Wine prefix of its
# own in a temporary folder (also HOME, so that nothing lands in the real home), no
# display, no debug output, no Mono or Gecko installers. The first run of a prefix creates
# it (a few seconds), which is timed apart. Exit 77 (skipped) when mingw-w64 or Wine is
# missing.
set -uo pipefail
exe=${1:-}
if [ -z "$exe" ]; then
  echo "oracle: x86_64-w64-mingw32-g++ (mingw-w64) is not installed; the Wine run is skipped"
  exit 77
fi
wine=""
for candidate in "$(command -v wine64 2>/dev/null)" /usr/lib/wine/wine64 "$(command -v wine 2>/dev/null)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then wine=$candidate; break; fi
done
if [ -z "$wine" ]; then
  echo "oracle: wine64 is not installed (Debian package wine64); the Wine run is skipped"
  exit 77
fi
wineserver=$(command -v wineserver 2>/dev/null || echo /usr/lib/wine/wineserver64)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/checkpass-oracle.XXXXXX")
export WINEPREFIX=$scratch/prefix HOME=$scratch/home WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export XDG_CONFIG_HOME=$scratch/home/.config XDG_DATA_HOME=$scratch/home/.local/share
export XDG_CACHE_HOME=$scratch/home/.cache
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$scratch/work"
cleanup() {
  WINEPREFIX=$scratch/prefix "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

started=$(date +%s.%N)
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w >/dev/null 2>&1 || true
prefixed=$(date +%s.%N)
cd "$scratch/work" || exit 1
"$wine" "$exe" 2>&1 | tr -d '\r'
status=${PIPESTATUS[0]}
finished=$(date +%s.%N)
awk -v a="$started" -v b="$prefixed" -v c="$finished" \
  'BEGIN { printf "oracle: Wine prefix created in %.1f s, checks ran in %.1f s\n", b - a, c - b }'
exit "$status"
