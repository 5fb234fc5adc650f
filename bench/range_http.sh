#!/usr/bin/env bash
# Range answers per second with keep-alive over loopback: checkpass-server answering from a
# mapped index against nginx serving the tree that checkpass-server exported from the same
# index, with the shipped configuration, for the same 10,000 random prefixes, measured in
# the same run with wrk. Both answer unpadded (a static tree cannot pad); the padded rate
# of checkpass-server is printed too.
#   bench/range_http.sh [CHECKPASS_SERVER] [THREADS] [DIGESTS] [KIND]
# THREADS serving threads each (nginx: worker processes), default 4; DIGESTS random digests
# in the list, default 1,000,000, generated here and removed at the end; KIND md5 (default),
# sha1 or ntlm, asked with mode=KIND of both.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/http_peers.sh"
server=${1:-$here/../build/release/server/checkpass-server}
threads=${2:-4}
digests=${3:-1000000}
kind=${4:-md5}
bytes=16
[ "$kind" = sha1 ] && bytes=20
export RANGE_MODE=$kind
wrk_args=(-t2 -c32 -d5s -s "$here/range_paths.lua")

# Random digests as a list, the index and its exported tree.
od -An -v -tx1 -w$bytes -N $((digests * bytes)) /dev/urandom | tr -d ' ' >"$work/leaks.lst"
"$server" index "$work/leaks.idx" --mode "$kind" "$work/leaks.lst" >/dev/null
"$server" export-ranges "$work/tree" --index "$work/leaks.idx" >/dev/null
od -An -v -tx1 -w3 -N $((10000 * 3)) /dev/urandom | tr -d ' ' | cut -c1-5 | tr a-f A-F \
  >"$work/prefixes"
export RANGE_PREFIXES="$work/prefixes"

start_checkpass_server "$server" "$work/server.out" --index "$work/leaks.idx" \
  --threads "$threads"
mkdir -p "$work/nginx"
start_nginx_peer "$work/nginx" "$threads" "
    root $work/tree;
    open_file_cache max=100000 inactive=60s;
    open_file_cache_valid 60s;
    include $here/../server/deploy/checkpass-ranges.conf;"

echo "$digests $kind digests, 10,000 random prefixes; $(uptime)"
echo "wrk -t2 -c32 -d5s, keep-alive, $threads serving threads each"
ours=$(wrk_requests_per_second "${wrk_args[@]}" "http://127.0.0.1:$server_port")
theirs=$(wrk_requests_per_second "${wrk_args[@]}" "http://127.0.0.1:$nginx_port")
padded=$(ADD_PADDING=1 wrk_requests_per_second "${wrk_args[@]}" "http://127.0.0.1:$server_port")
echo "checkpass-server: $ours range answers/s"
echo "nginx on the exported tree: $theirs range answers/s"
echo "checkpass-server, padded to 800-1,000 lines: $padded range answers/s"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio checkpass-server / nginx: %.2f\n", a / b }'
