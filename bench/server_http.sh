#!/usr/bin/env bash
# Requests per second of checkpass-server with keep-alive over loopback, against nginx
# answering the same JSON from a fixed location, measured in the same run with wrk.
#   bench/server_http.sh [CHECKPASS_SERVER] [THREADS]
# Both servers get THREADS threads (nginx: worker processes), default 4; both are started
# here on loopback ports as children and stopped at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/http_peers.sh"
server=${1:-$here/../build/test/server/checkpass-server}
threads=${2:-4}
wrk_args=(-t2 -c32 -d5s -s "$here/server_http_post.lua")
answer='{"data":{"info":[{"report":{"trust":"no"}}]}}'

# checkpass-server on the default list.
start_checkpass_server "$server" "$work/server.out" --threads "$threads"
# nginx with the same answer from a fixed location.
mkdir -p "$work/nginx"
start_nginx_peer "$work/nginx" "$threads" "
    location = /cloud2 {
      default_type application/json;
      return 200 '$answer';
    }"

echo "wrk -t2 -c32 -d5s, keep-alive, $threads serving threads each"
ours=$(wrk_requests_per_second "${wrk_args[@]}" "http://127.0.0.1:$server_port/cloud2")
theirs=$(wrk_requests_per_second "${wrk_args[@]}" "http://127.0.0.1:$nginx_port/cloud2")
echo "checkpass-server: $ours requests/s"
echo "nginx (fixed answer): $theirs requests/s"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio checkpass-server / nginx: %.2f\n", a / b }'
