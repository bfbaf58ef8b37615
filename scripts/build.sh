#!/usr/bin/env bash
# Configures and builds one configuration:
#   release  (default) the whole program, windows included
#   asan     address + undefined sanitizers, built without windows (MARROWTAB_WINDOWS=OFF): the
#            core and the command line, and the build a server without Qt gets
#   deb      the program alone (no tests or benchmarks), for scripts/package.sh
# release and deb take the compiler and linker flags of Debian packages (dpkg-buildflags with every
# hardening feature: fortified functions, stack protector, PIE, RELRO, immediate binding), so the
# program the tests run is the one the package holds.
# Further arguments go to CMake, e.g. `bash scripts/build.sh asan -DMARROWTAB_WINDOWS=ON` for the
# windows' tests under the sanitizers; `--target NAME` (repeatable) builds only those targets.
set -euo pipefail
cd "$(dirname "$0")/.."
config="${1:-release}"
shift || true
hardened() {
  # Every hardening feature; options of the caller's own come after and win.
  export DEB_BUILD_MAINT_OPTIONS="hardening=+all${DEB_BUILD_MAINT_OPTIONS:+ $DEB_BUILD_MAINT_OPTIONS}"
  # CMake has no preprocessor flags of its own: _FORTIFY_SOURCE goes with the compiler flags.
  local cpp
  cpp=$(dpkg-buildflags --get CPPFLAGS)
  flags+=(-DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cpp"
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cpp"
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)")
}
case "$config" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo); hardened ;;
  deb)     flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARROWTAB_BUILD_TESTS=OFF -DMARROWTAB_BUILD_BENCH=OFF); hardened ;;
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DMARROWTAB_SANITIZE=ON -DMARROWTAB_BUILD_BENCH=OFF -DMARROWTAB_WINDOWS=OFF) ;;
  *) echo "usage: $0 [release|deb|asan] [CMAKE_ARGS...] [--target NAME...]" >&2; exit 2 ;;
esac
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --target) targets+=(--target "$2"); shift 2 ;;
    *) flags+=("$1"); shift ;;
  esac
done
cmake -S . -B "build/$config" -G Ninja "${flags[@]}" >/dev/null
cmake --build "build/$config" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}"
