#!/usr/bin/env bash
# Whether fresh clients are still served while one address holds ATTACKERS connections,
# idle or trickling a header byte every half second: fresh queries from 127.0.0.2 for
# SECONDS, each on a new connection with 2 s allowed, counted for checkpass-server and for
# nginx in the same run (build/…/bench/slow_clients_client is the client).
#   bench/slow_clients.sh [CHECKPASS_SERVER] [ATTACKERS] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/http_peers.sh"
server=${1:-$here/../build/test/server/checkpass-server}
attackers=${2:-2000}
seconds=${3:-10}
client=${CLIENT:-$(dirname "$server")/../bench/slow_clients_client}
answer='{"data":{"info":[{"report":{"trust":"no"}}]}}'

start_checkpass_server "$server" "$work/server.out"
mkdir -p "$work/nginx"
start_nginx_peer "$work/nginx" 4 "
    location = /cloud2 {
      default_type application/json;
      return 200 '$answer';
    }"

echo "$attackers connections from 127.0.0.1; fresh queries from 127.0.0.2 for $seconds s"
for mode in idle trickle; do
  echo "$mode, checkpass-server: $("$client" "$server_port" "$attackers" "$seconds" "$mode")"
  echo "$mode, nginx:            $("$client" "$nginx_port" "$attackers" "$seconds" "$mode")"
done
