#!/usr/bin/env bash
# Installs, builds both configurations and runs every quick test in each.
# With --slow: installs LibreOffice, builds the release configuration and runs the slow tier
# (large exports opened by other programs).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ "${1:-}" = "--slow" ]; then
  if ! command -v soffice >/dev/null; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends libreoffice-calc-nogui
  fi
  bash scripts/build.sh release
  ctest --test-dir build/release -L slow --output-on-failure
  echo "Slow tests passed."
  exit 0
fi
bash scripts/build.sh release
bash scripts/build.sh asan
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for config in release asan; do
  echo "== tests ($config)"
  ctest --test-dir "build/$config" -LE slow -j "$(nproc)" --output-on-failure --timeout 600
done
echo "All tests passed."
