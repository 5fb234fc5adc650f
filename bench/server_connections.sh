#!/usr/bin/env bash
# Throughput of checkpass-server with many keep-alive connections: requests per second at
# 1,000 connections against the same at 256, for checkpass-server and for nginx answering
# the same JSON from a fixed location, measured in the same run with wrk.
#   bench/server_connections.sh [CHECKPASS_SERVER] [THREADS]
# wrk connects from one address, so the service's per-address limit is lifted here.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/http_peers.sh"
server=${1:-$here/../build/test/server/checkpass-server}
threads=${2:-4}
answer='{"data":{"info":[{"report":{"trust":"no"}}]}}'
ulimit -n "$(ulimit -Hn)"

start_checkpass_server "$server" "$work/server.out" --threads "$threads" --max-per-address 100000
mkdir -p "$work/nginx"
start_nginx_peer "$work/nginx" "$threads" "
    location = /cloud2 {
      default_type application/json;
      return 200 '$answer';
    }"

rate() {
  wrk_requests_per_second -t4 "-c$2" -d5s -s "$here/server_http_post.lua" "http://127.0.0.1:$1/cloud2"
}
echo "wrk -t4 -d5s, keep-alive, $threads serving threads each"
ours_256=$(rate "$server_port" 256)
ours_1000=$(rate "$server_port" 1000)
theirs_256=$(rate "$nginx_port" 256)
theirs_1000=$(rate "$nginx_port" 1000)
echo "checkpass-server: $ours_256 requests/s at 256 connections, $ours_1000 at 1000"
echo "nginx (fixed answer): $theirs_256 requests/s at 256 connections, $theirs_1000 at 1000"
awk -v a="$ours_1000" -v b="$ours_256" -v c="$theirs_1000" -v d="$theirs_256" 'BEGIN {
  printf "ratio 1000 / 256 connections: checkpass-server %.2f, nginx %.2f\n", a / b, c / d
  printf "ratio checkpass-server / nginx at 1000 connections: %.2f\n", a / c
}'
