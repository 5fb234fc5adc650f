#!/usr/bin/env bash
# Peak memory of "checkpass-server index" per digest, for a list of COUNT random digests
# (one 32-digit hex digest a line, none repeated in practice): the maximum resident set
# of the build divided by COUNT, and the same for the build's fixed part measured on a
# list of 1,000 digests in the same run.
#   bench/index_memory.sh [COUNT] [CHECKPASS_SERVER] [WORK_FOLDER]
# The list (33 bytes a digest) and the index (16 bytes a digest) go to a temporary folder
# under WORK_FOLDER (default: the system's temporary folder), removed at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
count=${1:-100000000}
server=${2:-$here/../build/test/server/checkpass-server}
work=$(mktemp -d "${3:-${TMPDIR:-/tmp}}/index-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Peak resident kilobytes of an index build of LIST.
peak_kilobytes() {
  /usr/bin/time -f "%M" -o "$work/time" "$server" index "$work/out.idx" "$1" >/dev/null
  cat "$work/time"
}

digests() { head -c $(($1 * 16)) /dev/urandom | xxd -p -c16; }

digests 1000 >"$work/small.lst"
base=$(peak_kilobytes "$work/small.lst")
echo "generating $count random digests"
digests "$count" >"$work/list.lst"
start=$(date +%s.%N)
peak=$(peak_kilobytes "$work/list.lst")
end=$(date +%s.%N)
awk -v peak="$peak" -v base="$base" -v n="$count" -v s="$start" -v e="$end" 'BEGIN {
  printf "index of %d digests: peak %.0f MiB, fixed part %.1f MiB, %.1f s\n",
         n, peak / 1024, base / 1024, e - s
  printf "peak bytes a digest: %.2f (%.2f above the fixed part)\n",
         peak * 1024 / n, (peak - base) * 1024 / n
}'
