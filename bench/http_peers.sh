# Shared by the HTTP benchmarks (sourced): a work folder removed at the end with the servers
# started in it, checkpass-server and nginx as peers on loopback ports, and wrk's figure.

# Makes the folder $work; the servers started below are stopped and the folder removed
# when the benchmark exits.
work=$(mktemp -d)
server_pid=""
nginx_pid=""
stop_peers() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  rm -rf "$work"
}
trap stop_peers EXIT

# nginx in the foreground on a random loopback port (another one when that port is taken),
# with its files in WORK.
#   start_nginx_peer WORK WORKERS SERVER_BODY   sets nginx_pid and nginx_port
# SERVER_BODY goes inside the server block, after its listen line. NGINX_WORKER_CONNECTIONS
# sets each worker's connections (default 1024).
start_nginx_peer() {
  local work=$1 workers=$2 body=$3 user_line="" port
  [ "$(id -u)" -eq 0 ] && user_line="user root;"
  mkdir -p "$work/logs"
  nginx_pid=""
  nginx_port=""
  for _ in $(seq 10); do
    port=$((20000 + RANDOM % 40000))
    cat >"$work/nginx.conf" <<CONF
$user_line
worker_processes $workers;
pid $work/nginx.pid;
error_log $work/logs/error.log;
worker_rlimit_nofile $((${NGINX_WORKER_CONNECTIONS:-1024} * 2));
events { worker_connections ${NGINX_WORKER_CONNECTIONS:-1024}; }
http {
  access_log off;
  client_body_temp_path $work/body;
  keepalive_requests 1000000;
  server {
    listen 127.0.0.1:$port;
$body
  }
}
CONF
    nginx -p "$work" -c "$work/nginx.conf" -e "$work/logs/start.log" -g 'daemon off;' 2>/dev/null &
    nginx_pid=$!
    for _ in $(seq 100); do
      if curl -s -o /dev/null "http://127.0.0.1:$port/" && kill -0 "$nginx_pid" 2>/dev/null; then
        nginx_port=$port
        return 0
      fi
      kill -0 "$nginx_pid" 2>/dev/null || break
      sleep 0.05
    done
    kill "$nginx_pid" 2>/dev/null; wait "$nginx_pid" 2>/dev/null || true
    nginx_pid=""
  done
  echo "bench: nginx did not start" >&2
  return 1
}

# wrk's "Requests/sec" figure. Fails when any answer was not 2xx, so that refused requests
# cannot pass for speed.
wrk_requests_per_second() {
  local report
  report=$(wrk "$@")
  if grep -q "Non-2xx" <<<"$report"; then
    echo "bench: answers other than 2xx:" >&2
    echo "$report" >&2
    return 1
  fi
  awk '/Requests\/sec/ {print $2}' <<<"$report"
}

# Starts checkpass-server with the arguments on an ephemeral port; sets server_pid and
# server_port. Its start-up line goes to OUT.
start_checkpass_server() {
  local binary=$1 out=$2; shift 2
  "$binary" --listen 127.0.0.1:0 "$@" >"$out" &
  server_pid=$!
  for _ in $(seq 600); do
    grep -q "listening on" "$out" && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.05
  done
  server_port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$out")
  [ -n "$server_port" ] || { echo "bench: checkpass-server did not start" >&2; return 1; }
}
