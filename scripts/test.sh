#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal build and one
# with AddressSanitizer + UndefinedBehaviorSanitizer. Warnings are errors in both. The
# formatting and the layering of includes are checked too, and every fuzz target runs for
# a short time (the tests of both builds replay their corpora).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

echo "== formatting =="
bash scripts/check_format.sh

jobs=${CHECKPASS_JOBS:-$(nproc)}
run_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHECKPASS_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

echo "== normal build =="
run_build build/test
echo "== layering =="
bash scripts/check_layers.sh build/test
echo "== sanitizer build =="
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_build build/sanitize -DCHECKPASS_SANITIZE=ON -DCHECKPASS_BENCH=OFF
echo "== fuzz targets, 15 seconds each =="
bash scripts/fuzz.sh 15
