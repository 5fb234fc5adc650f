#!/usr/bin/env bash
# Building an index from a generated stream of "HASH:COUNT" lines through standard input
# (so that no list file takes the disk): build time, peak memory and bytes a hash on disk,
# against LC_ALL=C sort -S 1G --parallel=THREADS of the same text (the usual way to sort a
# list this size), for unsorted and sorted input, measured in the same run.
#   bench/index_build.sh [BUILD_DIR] [HASHES] [KIND] [THREADS] [--no-peer]
# BUILD_DIR holds server/checkpass-server and bench/hash_lines (default build/release);
# HASHES default 100,000,000; KIND md5, sha1 or ntlm (default sha1); THREADS default 4.
# Files go to BENCH_WORK (default a folder under /work/tmp or /tmp) and are removed.
set -euo pipefail
build=${1:-build/release}
hashes=${2:-100000000}
kind=${3:-sha1}
threads=${4:-4}
peer=yes
[ "${5:-}" = "--no-peer" ] && peer=no
server=$build/server/checkpass-server
generate=$build/bench/hash_lines
base=${BENCH_WORK:-/tmp}
work=$(mktemp -d "$base/index-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Seconds and peak resident KiB of a command line, from GNU time.
measure() {
  /usr/bin/time -f '%e %M' -o "$work/time" bash -c "$1" >/dev/null
  cat "$work/time"
}

echo "machine: $(nproc) cores; $(uptime)"
echo "$hashes $kind hashes, $threads threads; disk: $(df -h "$work" | awk 'NR == 2 { print $4 " free" }')"
read -r gen_s _ < <(measure "'$generate' $kind $hashes > /dev/null")
echo "generator alone: ${gen_s} s"
for order in unsorted sorted; do
  flag=""
  [ "$order" = sorted ] && flag=--sorted
  read -r ours_s ours_kib < <(measure \
    "'$generate' $kind $hashes $flag | '$server' index '$work/leaks.idx' --mode $kind --threads $threads -")
  size=$(stat -c %s "$work/leaks.idx")
  if [ "$order" = unsorted ]; then
    # Start-up on the index: from exec to the "listening" line (it maps, never parses).
    started=$(date +%s.%N)
    "$server" --listen 127.0.0.1:0 --index "$work/leaks.idx" --user "$(id -un)" \
      >"$work/server.out" 2>&1 &
    pid=$!
    until grep -q listening "$work/server.out" 2>/dev/null; do
      kill -0 "$pid" 2>/dev/null || { cat "$work/server.out"; exit 1; }
      sleep 0.01
    done
    ready=$(date +%s.%N)
    kill "$pid"
    wait "$pid" || true
    awk -v a="$started" -v b="$ready" 'BEGIN { printf "service start on the index: %.3f s\n", b - a }'
  fi
  rm -f "$work/leaks.idx"
  echo "index, $order: ${ours_s} s, peak $((ours_kib / 1024)) MiB," \
    "$(awk -v s="$size" -v n="$hashes" 'BEGIN { printf "%.2f", s / n }') bytes a hash on disk"
  if [ "$peer" = yes ]; then
    read -r sort_s sort_kib < <(measure \
      "'$generate' $kind $hashes $flag | LC_ALL=C sort -S 1G --parallel=$threads -T '$work' > /dev/null")
    echo "sort -S 1G, $order: ${sort_s} s, peak $((sort_kib / 1024)) MiB"
    awk -v a="$ours_s" -v b="$sort_s" -v g="$gen_s" -v o="$order" 'BEGIN {
      printf "rate ratio index / sort, %s: %.2f (time of sort over time of index)\n", o, b / a }'
  fi
done
