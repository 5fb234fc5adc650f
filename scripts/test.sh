#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal build and one
# with AddressSanitizer + UndefinedBehaviorSanitizer. Warnings are errors in both. The
# formatting, the layering of includes and clang-tidy's checks are run too, and every fuzz
# target runs for a short time (the tests of both builds replay their corpora).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

echo "== formatting =="
bash scripts/check_format.sh

jobs=${CHECKPASS_JOBS:-$(nproc)}
run_build() {
  local dir=$1 select=$2; shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHECKPASS_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 $select
}

echo "== normal build =="
run_build build/test "-LE oracle"
# The platform checks here and, built with mingw-w64, under Wine in a prefix of its own,
# and every character of the single-byte code pages compared likewise. On 2 cores the run
# takes about 20 s (8 s of each Wine run creating its prefix), and building the Windows
# programs in the normal build about 11 s more.
echo "== oracle: the platform checks here and under Wine =="
ctest --test-dir build/test --output-on-failure -L oracle --timeout 300 -V |
  grep -E '^[0-9]+: (oracle|code page|FAILED|FIXED)|tests passed|tests failed'
echo "== layering =="
bash scripts/check_layers.sh build/test
echo "== clang-tidy =="
bash scripts/check_tidy.sh build/test "$jobs"
echo "== sanitizer build =="
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_build build/sanitize "-E ^oracle\.wine$" -DCHECKPASS_SANITIZE=ON -DCHECKPASS_BENCH=OFF
echo "== fuzz targets, 15 seconds each =="
bash scripts/fuzz.sh 15
