#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy on every C++ source of a configured build
# (its compile_commands.json), in parallel; fails on any finding. Generated sources of the
# build folder are left out; headers of the repository are checked through the sources
# that include them.
#   check_tidy.sh BUILD_DIR [JOBS]
set -euo pipefail
build=${1:?usage: check_tidy.sh BUILD_DIR [JOBS]}
jobs=${2:-${CHECKPASS_JOBS:-$(nproc)}}
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
filter="^$top/(platform|skinui|querylib|app|server|tests|tools|bench|a11y)/"

sources() {
  python3 - "$build/compile_commands.json" "$top" "$build" <<'PY'
import json, sys
commands, top, build = sys.argv[1:4]
seen = set()
for entry in json.load(open(commands)):
    path = entry["file"]
    if path.startswith(top + "/") and not path.startswith(build + "/") and path not in seen:
        seen.add(path)
        print(path)
PY
}

# clang-tidy's own chatter (counts of suppressed warnings) goes; findings stay.
quiet='^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|warnings? treated as errors$'
if ! sources | xargs -P "$jobs" -n 4 "$tidy" -p "$build" --quiet --header-filter="$filter" \
    2>&1 | { grep -v -E "$quiet" || true; } |
    awk '/: (warning|error): / { bad = 1 } { print } END { exit bad }'; then
  echo "check_tidy: findings above (fix them, or NOLINT(check-name) with the reason)" >&2
  exit 1
fi
