#!/usr/bin/env bash
# Installs, builds both configurations and runs every test in each.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
bash scripts/build.sh asan
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for config in release asan; do
  echo "== tests ($config)"
  ctest --test-dir "build/$config" -j "$(nproc)" --output-on-failure --timeout 600
done
echo "All tests passed."
