#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer + UndefinedBehaviorSanitizer)
# in build/fuzz and runs each for SECONDS (default 60), CHECKPASS_JOBS targets at a time
# (default: the number of processors; the build uses as many). With target names, only
# those run.
#
#   scripts/fuzz.sh [--keep] [SECONDS] [TARGET...]
#
# New corpus entries go to build/fuzz/corpus/<target>/, never into the tree, unless --keep
# is given: then what they add is merged, minimised, into fuzz/corpus/<target>/. A finding
# stops its target; the input that caused it is kept as build/fuzz/findings/<target>-*,
# and the script fails. Each target's log is build/fuzz/logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."

keep=0
if [ "${1:-}" = "--keep" ]; then keep=1; shift; fi
seconds=60
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then seconds=$1; shift; fi
jobs=${CHECKPASS_JOBS:-$(nproc)}
build=build/fuzz

# The build tools run instrumented too; their leaks at exit are not findings.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCHECKPASS_FUZZ=ON -DCHECKPASS_TESTS=OFF -DCHECKPASS_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_targets
unset ASAN_OPTIONS

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for source in fuzz/*_fuzzer.cpp; do
    name=$(basename "$source" _fuzzer.cpp)
    targets+=("$name")
  done
fi

# The token dictionary that helps a target's mutations, if one does.
dictionary_of() {
  case $1 in
    layout | skin_pools | rich_text) echo fuzz/dictionaries/framework_xml.dict ;;
    json_reader | answer_verdict | request_handler | request_body) echo fuzz/dictionaries/json.dict ;;
  esac
}

mkdir -p "$build/logs" "$build/findings"
run_target() {
  local name=$1
  local program="$build/fuzz/${name}_fuzzer"
  local work="$build/corpus/$name"
  local log="$build/logs/$name.log"
  local extra=()
  mkdir -p "$work"
  local dictionary
  dictionary=$(dictionary_of "$name")
  if [ -n "$dictionary" ]; then extra+=("-dict=$dictionary"); fi
  # The first folder takes the new entries; the checked-in corpus is only read.
  if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$name-" "${extra[@]}" "$work" "fuzz/corpus/$name" \
      >"$log" 2>&1; then
    local last
    last=$(grep -E '^#[0-9]+.*(DONE|cov:)' "$log" | tail -1)
    local runs
    runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')
    echo "fuzz: $name: ok, $runs executions; $last"
    if [ "$keep" = 1 ]; then
      "$program" -merge=1 "fuzz/corpus/$name" "$work" >>"$log" 2>&1
    fi
  else
    echo "fuzz: $name: FINDING (log $log)"
    grep -E 'ERROR|property broken|SUMMARY|Test unit written|^    #[0-9]+ .* in [^_]' "$log" | head -24
    return 1
  fi
}

failed=0
running=0
for name in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/${name}_fuzzer" ]; then
    echo "fuzz: no target $name"; failed=1; continue
  fi
  run_target "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
