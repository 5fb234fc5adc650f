#!/usr/bin/env bash
# Whether fresh clients are still served while one address holds 2,000 connections open,
# idle or trickling a header byte a second: the share of fresh queries (from 127.0.0.2,
# each on a new connection, 2 s allowed) answered 200, for checkpass-server and for nginx
# in the same run.
#   bench/slow_clients.sh [CHECKPASS_SERVER] [ATTACKERS] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/http_peers.sh"
server=${1:-$here/../build/test/server/checkpass-server}
attackers=${2:-2000}
seconds=${3:-10}
answer='{"data":{"info":[{"report":{"trust":"no"}}]}}'
body='{"data":{"data":[{"md5":"5f4dcc3b5aa765d61d8327deb882cf99"}]}}'
ulimit -n "$(ulimit -Hn)"
trap '' PIPE

start_checkpass_server "$server" "$work/server.out"
mkdir -p "$work/nginx"
start_nginx_peer "$work/nginx" 4 "
    location = /cloud2 {
      default_type application/json;
      return 200 '$answer';
    }"

# Opens the attackers' connections to PORT in this shell; trickles a byte on each every
# second in the background when MODE is trickle. Prints "answered of asked".
measure() {
  local port=$1 mode=$2 fds=() fd asked=0 answered=0 trickler=""
  for _ in $(seq "$attackers"); do
    exec {fd}<>"/dev/tcp/127.0.0.1/$port" || break
    fds+=("$fd")
  done
  if [ "$mode" = trickle ]; then
    for fd in "${fds[@]}"; do printf 'POST /cloud2 HTTP/1.1\r\n' >&"$fd" 2>/dev/null || true; done
    ( while :; do
        for fd in "${fds[@]}"; do printf 'X' >&"$fd" 2>/dev/null || true; done
        sleep 1
      done ) &
    trickler=$!
  fi
  local until=$((SECONDS + seconds))
  while [ "$SECONDS" -lt "$until" ]; do
    asked=$((asked + 1))
    code=$(curl -s -o /dev/null -w '%{http_code}' -m 2 --interface 127.0.0.2 \
      -X POST --data "$body" "http://127.0.0.1:$port/cloud2" || true)
    [ "$code" = 200 ] && answered=$((answered + 1))
  done
  [ -n "$trickler" ] && kill "$trickler" && wait "$trickler" 2>/dev/null || true
  for fd in "${fds[@]}"; do exec {fd}>&-; done
  echo "$answered of $asked"
}

echo "$attackers connections from 127.0.0.1; fresh queries from 127.0.0.2 for ${seconds} s each"
for mode in idle trickle; do
  echo "$mode: checkpass-server answered $(measure "$server_port" "$mode"), nginx answered $(measure "$nginx_port" "$mode")"
done
