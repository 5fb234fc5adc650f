#!/usr/bin/env bash
# Installs what is missing, builds, starts the reference query service on its default
# address (unless CHECKPASS_SERVER names another service) and runs checkpass.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=build/run
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCHECKPASS_TESTS=OFF -DCHECKPASS_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target checkpass checkpass-server

server_pid=
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT

if [ -z "${CHECKPASS_SERVER:-}" ]; then
  "$build/server/checkpass-server" &
  server_pid=$!
  sleep 0.5
fi

"$build/app/checkpass"
