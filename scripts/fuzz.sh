#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, address and undefined-behaviour sanitizers) and
# runs each in turn for the given time, on the seeds tests/fuzz/make_seeds.py takes from
# tests/data (the test builds run the same targets briefly on the same seeds, without libFuzzer).
# What a target finds is kept in build/fuzz/corpus/<target> for the next run.
# Usage: scripts/fuzz.sh [seconds per target] (default 300).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-300}"
bash scripts/setup.sh
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMARROWTAB_FUZZ=ON \
  -DMARROWTAB_BUILD_TESTS=OFF -DMARROWTAB_BUILD_BENCH=OFF >/dev/null
targets=(fuzz_xlsx_reader fuzz_zip_reader fuzz_part_styles fuzz_part_shared_strings fuzz_part_workbook
  fuzz_part_worksheet fuzz_xml_quick fuzz_cfb_reader fuzz_xls_records)
cmake --build build/fuzz --target "${targets[@]}"

seeds="$(mktemp -d)"
trap 'rm -rf "$seeds"' EXIT
for t in "${targets[@]}"; do mkdir -p "build/fuzz/corpus/$t"; done
# olefile is the system python's (scripts/setup.sh installs it there).
py=python3
if [ -x /usr/bin/python3 ]; then py=/usr/bin/python3; fi
"$py" tests/fuzz/make_seeds.py "$seeds" tests/data

# Every new sheet asks the user's locale for its paper size; in the C locale that costs nothing.
export LC_ALL=C
# A smaller quarantine than the default keeps freed memory from being handed out fresh all the time.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16}"
for t in "${targets[@]}"; do
  echo "== $t"
  case "$t" in
    fuzz_xlsx_reader | fuzz_zip_reader | fuzz_cfb_reader) max_len=200000 ;;
    fuzz_xls_records) max_len=65536 ;;
    *) max_len=16384 ;;
  esac
  build/fuzz/tests/fuzz/"$t" "build/fuzz/corpus/$t" "$seeds/$t" -max_total_time="$seconds" -max_len="$max_len" \
    -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 -artifact_prefix="build/fuzz/$t-"
done
