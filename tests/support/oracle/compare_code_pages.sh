#!/usr/bin/env bash
# Compares every character of the single-byte code pages here and under Wine: runs the
# code page dump built here and its Windows build (platform/tests/oracle/code_page_dump.cpp)
# and prints, per code page, how many BMP characters encode differently and how many bytes
# decode differently, with the first differences. Fails when any differ; exit 77 (skipped)
# when mingw-w64 or Wine is missing.
set -uo pipefail
here_exe=$1
wine_exe=${2:-}
runner=$(dirname "$0")/run_under_wine.sh
scratch=$(mktemp -d "${TMPDIR:-/tmp}/checkpass-code-pages.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

"$here_exe" >"$scratch/here.txt" || { echo "the dump here failed"; exit 1; }
bash "$runner" "$wine_exe" >"$scratch/wine.txt"
status=$?
if [ "$status" -ne 0 ]; then
  cat "$scratch/wine.txt"
  exit "$status"
fi

python3 - "$scratch/here.txt" "$scratch/wine.txt" <<'PY'
import sys

def read(path):
    pages = {}
    for line in open(path):
        fields = line.split()
        if not fields:
            continue
        if fields[0] == "cp":
            page = pages.setdefault(int(fields[1]), ({}, {}))
        elif fields[0] in ("d", "e"):
            page[0 if fields[0] == "d" else 1][fields[1]] = " ".join(fields[2:])
    return pages

here, wine = read(sys.argv[1]), read(sys.argv[2])
differing = 0
for code_page in sorted(set(here) | set(wine)):
    if code_page not in here or code_page not in wine:
        print(f"code page {code_page}: only one side dumped it")
        differing += 1
        continue
    counts = []
    for table, what in ((0, "byte"), (1, "unit")):
        a, b = here[code_page][table], wine[code_page][table]
        keys = sorted(k for k in set(a) | set(b) if a.get(k) != b.get(k))
        counts.append(len(keys))
        for key in keys[:5]:
            print(f"  {code_page} {what} {key}: here {a.get(key, '- -')}, Wine {b.get(key, '- -')}")
    print(f"code page {code_page}: {counts[1]} BMP characters encode differently, "
          f"{counts[0]} bytes decode differently")
    differing += sum(counts)
sys.exit(1 if differing else 0)
PY
