#!/usr/bin/env bash
# Requests per second of checkpass-server with keep-alive over loopback, against nginx
# answering the same JSON from a fixed location, measured in the same run with wrk.
#   bench/server_http.sh [CHECKPASS_SERVER] [THREADS]
# Both servers get THREADS threads (nginx: worker processes), default 4; both are started
# here on ephemeral loopback ports as children and stopped at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
server=${1:-$here/../build/test/server/checkpass-server}
threads=${2:-4}
wrk_args=(-t2 -c32 -d5s -s "$here/server_http_post.lua")
answer='{"data":{"info":[{"report":{"trust":"no"}}]}}'

work=$(mktemp -d)
server_pid=""
nginx_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# wrk's "Requests/sec" figure. Fails when any answer was not 200, so that refused requests
# cannot pass for speed.
measure() {
  local url=$1 report
  report=$(wrk "${wrk_args[@]}" "$url")
  if grep -q "Non-2xx" <<<"$report"; then
    echo "bench: $url gave answers other than 200:" >&2
    echo "$report" >&2
    exit 1
  fi
  awk '/Requests\/sec/ {print $2}' <<<"$report"
}

# checkpass-server on the default list, port chosen by the service.
"$server" --listen 127.0.0.1:0 --threads "$threads" >"$work/server.out" &
server_pid=$!
for _ in $(seq 100); do
  grep -q "listening on" "$work/server.out" && break
  sleep 0.05
done
server_port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$work/server.out")
[ -n "$server_port" ] || { echo "bench: checkpass-server did not start" >&2; exit 1; }

# nginx with the same answer from a fixed location, on a random loopback port (another
# one when that port is taken).
write_nginx_config() {
  local port=$1 user_line=""
  [ "$(id -u)" -eq 0 ] && user_line="user root;"
  cat >"$work/nginx/nginx.conf" <<CONF
$user_line
worker_processes $threads;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work/nginx/body;
  keepalive_requests 1000000;
  server {
    listen 127.0.0.1:$port;
    location = /cloud2 {
      default_type application/json;
      return 200 '$answer';
    }
  }
}
CONF
}
mkdir -p "$work/nginx/logs"
nginx_port=""
for _ in $(seq 10); do
  port=$((20000 + RANDOM % 40000))
  write_nginx_config "$port"
  nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' 2>/dev/null &
  nginx_pid=$!
  for _ in $(seq 100); do
    if curl -s -o /dev/null "http://127.0.0.1:$port/cloud2" && kill -0 "$nginx_pid" 2>/dev/null; then
      nginx_port=$port
      break
    fi
    kill -0 "$nginx_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$nginx_port" ] && break
  kill "$nginx_pid" 2>/dev/null; wait "$nginx_pid" 2>/dev/null || true
  nginx_pid=""
done
[ -n "$nginx_port" ] || { echo "bench: nginx did not start" >&2; exit 1; }

echo "wrk -t2 -c32 -d5s, keep-alive, $threads serving threads each"
ours=$(measure "http://127.0.0.1:$server_port/cloud2")
theirs=$(measure "http://127.0.0.1:$nginx_port/cloud2")
echo "checkpass-server: $ours requests/s"
echo "nginx (fixed answer): $theirs requests/s"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio checkpass-server / nginx: %.2f\n", a / b }'
