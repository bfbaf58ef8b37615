#!/usr/bin/env bash
# Builds the XLSX reader fuzzer with clang (libFuzzer, address and undefined-behaviour sanitizers)
# and runs it on a seed corpus of real workbooks. Usage: scripts/fuzz.sh [seconds] (default 300).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-300}"
bash scripts/setup.sh
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMARROWTAB_FUZZ=ON \
  -DMARROWTAB_BUILD_TESTS=OFF -DMARROWTAB_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz --target fuzz_xlsx_reader
corpus=build/fuzz/corpus
mkdir -p "$corpus"
cp -n tests/data/*.xlsx "$corpus"/ 2>/dev/null || true
build/fuzz/tests/fuzz/fuzz_xlsx_reader "$corpus" -max_total_time="$seconds" -max_len=200000 -rss_limit_mb=2048 \
  -timeout=20 -print_final_stats=1
