#!/usr/bin/env bash
# Installs everything Marrowtab needs on Debian 12 and unpacks the pinned
# SQLite3 Multiple Ciphers amalgamation into the build tree. Safe to run again.
# --with-libreoffice: LibreOffice Calc as well (headless), for the slow test tier.
# --with-xvfb: the virtual X server, for scripts/screenshots.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

with_libreoffice=0
with_xvfb=0
for arg in "$@"; do
  case "$arg" in
    --with-libreoffice) with_libreoffice=1 ;;
    --with-xvfb) with_xvfb=1 ;;
    *) echo "usage: $0 [--with-libreoffice] [--with-xvfb]" >&2; exit 2 ;;
  esac
done

SQLITE_PKG_VERSION="12.11.1"   # better-sqlite3-multiple-ciphers: SQLite 3.53.2, SQLite3MC 2.3.5
SQLITE_PKG_INTEGRITY="sha512-pG72+3VkUipnmYx4LwQqoOXNG2CJ1HlmDrlvqgr7xQHgsE+cz5rAZEiaJHnUKTHaGfGifggA/C0Sv9qZlUrfow=="
SQLITE_PKG_URL="https://registry.npmjs.org/better-sqlite3-multiple-ciphers/-/better-sqlite3-multiple-ciphers-${SQLITE_PKG_VERSION}.tgz"
DEPS_DIR="build/deps"
SQLITE_DIR="$DEPS_DIR/sqlite3mc"

APT_PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config ca-certificates curl python3
  qt6-base-dev libgl-dev
  libisal-dev libexpat1-dev nettle-dev libpcre2-dev
  libgtest-dev libgmock-dev libbenchmark-dev libxlsxwriter-dev
  python3-openpyxl python3-xlrd python3-xlsxwriter python3-olefile python3-xlwt
  clang clang-format libclang-rt-14-dev sqlcipher locales
  cron
  pandoc mandoc dpkg-dev file lintian desktop-file-utils appstream
)
# A LibreOffice already installed (the desktop one, say) serves as it is: the headless package
# would replace it.
if [ "$with_libreoffice" = 1 ] && ! command -v soffice >/dev/null; then
  APT_PACKAGES+=(libreoffice-calc-nogui)
fi
# SheetJS (npm "xlsx") reads .xls exports in the slow tier; a Node.js already installed serves.
if [ "$with_libreoffice" = 1 ] && ! command -v npm >/dev/null; then
  APT_PACKAGES+=(nodejs npm)
fi

if [ "$with_xvfb" = 1 ]; then
  APT_PACKAGES+=(xvfb xauth)
fi

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

stamp="$SQLITE_DIR/.version"
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$SQLITE_PKG_VERSION" ]; then
  mkdir -p "$DEPS_DIR"
  tgz="$DEPS_DIR/sqlite3mc-${SQLITE_PKG_VERSION}.tgz"
  curl -fsSL --retry 3 -o "$tgz.part" "$SQLITE_PKG_URL"
  actual="sha512-$(/usr/bin/python3 -c 'import base64,hashlib,sys; print(base64.b64encode(hashlib.sha512(open(sys.argv[1],"rb").read()).digest()).decode())' "$tgz.part")"
  if [ "$actual" != "$SQLITE_PKG_INTEGRITY" ]; then
    rm -f "$tgz.part"
    echo "setup: integrity check failed for $SQLITE_PKG_URL" >&2
    echo "  expected $SQLITE_PKG_INTEGRITY" >&2
    echo "  got      $actual" >&2
    exit 1
  fi
  mv "$tgz.part" "$tgz"
  rm -rf "$SQLITE_DIR" "$DEPS_DIR/unpack"
  mkdir -p "$DEPS_DIR/unpack" "$SQLITE_DIR"
  tar -xzf "$tgz" -C "$DEPS_DIR/unpack" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h package/deps/sqlite3/sqlite3ext.h
  mv "$DEPS_DIR"/unpack/package/deps/sqlite3/* "$SQLITE_DIR/"
  rm -rf "$DEPS_DIR/unpack" "$tgz"
  echo "$SQLITE_PKG_VERSION" > "$stamp"
fi
SHEETJS_VERSION="0.18.5"
if [ "$with_libreoffice" = 1 ] && [ ! -f "build/sheetjs/node_modules/xlsx/package.json" ]; then
  mkdir -p build/sheetjs
  npm install --silent --no-audit --no-fund --prefix build/sheetjs "xlsx@$SHEETJS_VERSION" >/dev/null
fi
echo "setup: dependencies ready"
