#!/usr/bin/env bash
# A fresh client at the connection cap: 21,000 connections from 400 loopback addresses,
# half idle and half trickling a header byte a second, each opened anew when closed, while
# one client from 127.0.0.2 queries on fresh connections for SECONDS; its answers with
# their median and 90th-percentile times, for checkpass-server and for nginx (4 workers of
# 4,096 connections, as many as checkpass-server's default cap) in the same run.
# build/…/bench/connection_cap_client is the client; two processes hold the attack, as one
# process cannot hold 21,000 descriptors under a limit of 20,000.
#   bench/connection_cap.sh [CHECKPASS_SERVER] [ATTACKERS] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/http_peers.sh"
server=${1:-$here/../build/test/server/checkpass-server}
attackers=${2:-21000}
seconds=${3:-10}
client=${CLIENT:-$(dirname "$server")/../bench/connection_cap_client}
answer='{"data":{"info":[{"report":{"trust":"no"}}]}}'
# As many descriptors as may be had: the attack halves hold more than 1,024 each.
ulimit -n "$(ulimit -Hn)"

start_checkpass_server "$server" "$work/server.out" --max-connections 16384
mkdir -p "$work/nginx"
NGINX_WORKER_CONNECTIONS=4096 start_nginx_peer "$work/nginx" 4 "
    location = /cloud2 {
      default_type application/json;
      return 200 '$answer';
    }"

# Attacks PORT for SECONDS + 5 (time to connect) while the honest client asks.
measure() {
  local port=$1 half=$((attackers / 2)) pids=()
  "$client" attack "$port" "$half" 0 200 $((seconds + 6)) >"$work/attack1" &
  pids+=($!)
  "$client" attack "$port" $((attackers - half)) 200 200 $((seconds + 6)) >"$work/attack2" &
  pids+=($!)
  sleep 5
  "$client" honest "$port" "$seconds"
  wait "${pids[@]}"
  cat "$work/attack1" "$work/attack2"
}

echo "$attackers connections from 400 addresses; fresh queries from 127.0.0.2 for $seconds s"
echo "checkpass-server: $(measure "$server_port")"
echo "nginx:            $(measure "$nginx_port")"
