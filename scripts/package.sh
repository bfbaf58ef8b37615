#!/usr/bin/env bash
# Builds the Debian package of the release build (cpack -G DEB) into build/package/ and prints
# its path. Builds the release configuration first when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
build=build/release
out="$PWD/build/package"
if [ ! -x "$build/marrowtab" ] || [ ! -f "$build/CPackConfig.cmake" ]; then
  bash scripts/build.sh release
else
  # Brings the executable and the man page up to date.
  cmake --build "$build" -j "$(nproc)"
fi
mkdir -p "$out"
rm -f "$out"/marrowtab_*.deb
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log" >&2
  exit 1
}
deb=$(ls "$out"/marrowtab_*.deb)
echo "$deb"
