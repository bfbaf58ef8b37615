#!/usr/bin/env bash
# Installs, builds and runs the tests by tier (ctest labels "quick" and "slow").
#   bash scripts/test.sh          the core tests (quick tier) in the asan build (no windows), the window
#                                 tests (quick tier) and the slow tier (large exports, LibreOffice) in release
#   bash scripts/test.sh --quick  release build, quick tier only: the loop after each change
#   bash scripts/test.sh --slow   release build, slow tier only
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  "") mode=all ;;
  --quick) mode=quick ;;
  --slow) mode=slow ;;
  *) echo "usage: $0 [--quick|--slow]" >&2; exit 2 ;;
esac

if [ "$mode" = quick ]; then
  bash scripts/setup.sh
else
  bash scripts/setup.sh --with-libreoffice
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

timings=()
report() {
  [ ${#timings[@]} -gt 0 ] || return 0
  echo "== time per tier"
  printf '  %s\n' "${timings[@]}"
}
trap report EXIT

# run_tier CONFIG LABEL: the tests of one tier in one build, timed.
run_tier() {
  local config="$1" label="$2" start status=0
  echo "== $label tests ($config)"
  start=$(date +%s)
  ctest --test-dir "build/$config" -L "$label" -j "$(nproc)" --output-on-failure --timeout 600 || status=$?
  timings+=("$label ($config): $(($(date +%s) - start)) s$([ "$status" = 0 ] || echo ", FAILED")")
  return "$status"
}

# Each test binary is built once: in the full run the core tests go to the sanitizer build and the
# window tests and the slow tier to the release build; the other modes build every test in release.
# The sanitizer build takes the SQLite library the release build compiled (same flags).
if [ "$mode" = all ]; then
  bash scripts/build.sh release -DMARROWTAB_TEST_SET=windows+slow
  bash scripts/build.sh asan -DMARROWTAB_TEST_SET=core -DMARROWTAB_SQLITE_LIB="$PWD/build/release/libsqlite3mc.a"
else
  bash scripts/build.sh release -DMARROWTAB_TEST_SET=all
fi
case "$mode" in
  quick) run_tier release quick ;;
  slow) run_tier release slow ;;
  all)
    run_tier release quick
    run_tier asan quick
    run_tier release slow
    ;;
esac
echo "Tests passed ($mode)."
