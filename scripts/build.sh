#!/usr/bin/env bash
# Configures and builds one configuration:
#   release  (default) the whole program, windows included
#   asan     address + undefined sanitizers, built without windows (MARROWTAB_WINDOWS=OFF): the
#            core and the command line, and the build a server without Qt gets
# Further arguments go to CMake, e.g. `bash scripts/build.sh asan -DMARROWTAB_WINDOWS=ON` for the
# windows' tests under the sanitizers; `--target NAME` (repeatable) builds only those targets.
set -euo pipefail
cd "$(dirname "$0")/.."
config="${1:-release}"
shift || true
case "$config" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DMARROWTAB_SANITIZE=ON -DMARROWTAB_BUILD_BENCH=OFF -DMARROWTAB_WINDOWS=OFF) ;;
  *) echo "usage: $0 [release|asan] [CMAKE_ARGS...] [--target NAME...]" >&2; exit 2 ;;
esac
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --target) targets+=(--target "$2"); shift 2 ;;
    *) flags+=("$1"); shift ;;
  esac
done
cmake -S . -B "build/$config" -G Ninja "${flags[@]}" >/dev/null
cmake --build "build/$config" -j "$(nproc)" "${targets[@]}"
