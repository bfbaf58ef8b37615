#!/usr/bin/env bash
# Builds the Debian package (cpack -G DEB) into build/package/, or OUT_DIR, and prints its path.
# The program is built for it in its own tree, build/deb (scripts/build.sh deb: the compiler and
# linker flags of Debian packages), without the tests and benchmarks.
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
# MARROWTAB_PACKAGE_TREE packages a tree that scripts/build.sh has built (the tests' release tree,
# so CI builds the program once); by default the program is built for it alone in build/deb.
build="${MARROWTAB_PACKAGE_TREE:-build/deb}"
if [ -z "${MARROWTAB_PACKAGE_TREE:-}" ]; then
  bash scripts/build.sh deb "${cmake_args[@]}"
else
  [ ${#cmake_args[@]} -eq 0 ] || { echo "package.sh: -D options need the default tree" >&2; exit 2; }
  cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target marrowtab
fi

mkdir -p "$out"
rm -f "$out"/marrowtab_*.deb
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log" >&2
  exit 1
}
deb=$(ls "$out"/marrowtab_*.deb)
echo "$deb"
