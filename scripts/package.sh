#!/usr/bin/env bash
# Builds the Debian package (cpack -G DEB) into build/package/, or OUT_DIR, and prints its path.
# The program is built for it in its own tree, build/deb, with the compiler and linker flags of
# Debian packages (dpkg-buildflags with every hardening feature: fortified functions, stack
# protector, PIE, RELRO and immediate binding), without the tests and benchmarks.
#   package.sh [-DNAME=VALUE...] [OUT_DIR]
# -D arguments go to CMake (e.g. -DMARROWTAB_HOMEPAGE=https://...); CMAKE_BUILD_PARALLEL_LEVEL
# limits the build's jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake_args=()
out="$PWD/build/package"
for arg in "$@"; do
  case "$arg" in
    -D*) cmake_args+=("$arg") ;;
    *) out=$(mkdir -p "$arg" && cd "$arg" && pwd) ;;
  esac
done
bash scripts/setup.sh >/dev/null
build=build/deb

# Every hardening feature; options of the caller's own come after and win.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all${DEB_BUILD_MAINT_OPTIONS:+ $DEB_BUILD_MAINT_OPTIONS}"
flags() { dpkg-buildflags --get "$1"; }
# CMake has no preprocessor flags of its own: _FORTIFY_SOURCE goes with the compiler flags.
cppflags=$(flags CPPFLAGS)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMARROWTAB_BUILD_TESTS=OFF -DMARROWTAB_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$(flags CFLAGS) $cppflags" \
  -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $cppflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
  "${cmake_args[@]}" >/dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

mkdir -p "$out"
rm -f "$out"/marrowtab_*.deb
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log" >&2
  exit 1
}
deb=$(ls "$out"/marrowtab_*.deb)
echo "$deb"
