#!/usr/bin/env bash
# The Debian package: cpack builds it from a built tree, the unpacked program runs --version and
# one export, the man page, desktop entry and metainfo are in it and valid, lintian finds no
# error. With MARROWTAB_TEST_SYSTEM_INSTALL=1, as root, it is also installed and removed with apt.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: package_test.sh BUILD_DIR}" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "no CMAKE_PROJECT_VERSION in $build/CMakeCache.txt" >&2; exit 1; }
windows=$(sed -n 's/^MARROWTAB_WINDOWS:BOOL=//p' "$build/CMakeCache.txt")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "== cpack"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 || {
  cat "$tmp/cpack.log" >&2
  fail "cpack"
}
deb=$(ls "$tmp"/pkg/marrowtab_*.deb)
echo "$deb"
dpkg-deb -f "$deb" Package Version Depends Section Maintainer
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
# Matched on captured output: with pipefail, grep -q ending a pipe early fails the pipe.
grep -q 'libisal2' <<<"$(dpkg-deb -f "$deb" Depends)" || fail "Depends lacks the shared libraries (shlibdeps)"

echo "== unpacked"
root="$tmp/root"
dpkg-deb -x "$deb" "$root"
(cd "$root" && find . -type f | sort)
for f in usr/bin/marrowtab usr/share/man/man1/marrowtab.1.gz usr/share/doc/marrowtab/copyright \
  usr/share/doc/marrowtab/changelog.gz usr/share/doc/marrowtab/user-guide.md \
  usr/share/doc/marrowtab/README.md usr/share/doc/marrowtab/LICENSE usr/share/doc/marrowtab/THIRD-PARTY.md; do
  [ -f "$root/$f" ] || fail "$f is not in the package"
done
grep -q ', stripped' <<<"$(file "$root/usr/bin/marrowtab")" || fail "the executable is not stripped"

out=$("$root/usr/bin/marrowtab" --version)
echo "$out"
[ "$out" = "Marrowtab $version" ] || fail "--version printed '$out'"

echo "== man page"
grep -q '^\.SH EXIT STATUS' <<<"$(zcat "$root/usr/share/man/man1/marrowtab.1.gz")" || fail "man page lacks EXIT STATUS"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$root/usr/share/man/man1/marrowtab.1.gz" \
  >/dev/null 2>"$tmp/man.err"
[ ! -s "$tmp/man.err" ] || { cat "$tmp/man.err" >&2; fail "groff warns about the man page"; }

if [ "$windows" != OFF ]; then
  echo "== desktop entry, icon, metainfo"
  desktop-file-validate "$root/usr/share/applications/marrowtab.desktop" || fail "desktop-file-validate"
  /usr/bin/python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' \
    "$root/usr/share/icons/hicolor/scalable/apps/marrowtab.svg" || fail "icon is not well-formed XML"
  appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
  grep -qx 'Exec=marrowtab --open %f' "$root/usr/share/applications/marrowtab.desktop" || fail "Exec is not --open %f"
  for size in 16 22 24 32 48 64 128 256; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/marrowtab.png"
    grep -q "PNG image data, $size x $size" <<<"$(file "$png")" || fail "no $size px icon"
  done
  # The session types: the desktop's MIME database takes the package file and maps the four globs.
  mkdir -p "$tmp/mime/packages"
  cp "$root/usr/share/mime/packages/marrowtab.xml" "$tmp/mime/packages/"
  update-mime-database "$tmp/mime" || fail "update-mime-database refuses the MIME package"
  for ext in uld ulq uls ula; do
    grep -q "^application/x-marrowtab-[a-z-]*-session:\*\.$ext\$" "$tmp/mime/globs" || fail "no MIME type for .$ext"
  done
fi

echo "== one export with the unpacked program"
work="$tmp/work"
mkdir -p "$work/home"
/usr/bin/python3 - "$work/shop.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("create table items (id integer primary key, name text, price real)")
db.executemany("insert into items values (?, ?, ?)", [(i, f"item {i}", i * 1.5) for i in range(1, 26)])
db.commit()
PY
cat >"$work/items.ula" <<SESSION
[Unload]
ConvertType=TableSetToExcelSet
SourceType=TableSet
DestType=ExcelSet
SelectedItems=items
DestFile=$work/items.xlsx
FileType=Xlsx (Excel 2007)
StoreType=1 Table 1 Sheet
RecordLimit=0
[SourceDB]
Database=$work/shop.db
SESSION
# A private home: the run keeps a copy of its session in the settings folder.
status=0
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" LC_ALL=C.UTF-8 \
  "$root/usr/bin/marrowtab" "session=$work/items.ula" "logfile=$work/export.log" </dev/null || status=$?
if [ "$status" != 0 ]; then
  cat "$work/export.log" >&2 || true
  fail "the export ended with status $status"
fi
/usr/bin/python3 - "$work/items.xlsx" <<'PY'
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], read_only=True)["items"]
rows = [tuple(r) for r in ws.iter_rows(values_only=True)]
assert rows[0] == ("id", "name", "price"), rows[0]
assert len(rows) == 26, len(rows)
assert rows[25] == (25, "item 25", 37.5), rows[25]
print(f"workbook: sheet items, {len(rows) - 1} rows under the header")
PY

echo "== lintian"
# No tag is suppressed: an error-level tag is a fault of the package even when built locally.
# --tag-display-limit 0 is the newer spelling of --no-tag-display-limit (which lintian now warns about).
lintian --tag-display-limit 0 --display-info "$deb" >"$tmp/lintian.txt" 2>&1 || true
cat "$tmp/lintian.txt"
if grep -q '^E: ' "$tmp/lintian.txt"; then fail "lintian reports errors"; fi

echo "== system install"
if [ "$(id -u)" = 0 ] && [ "${MARROWTAB_TEST_SYSTEM_INSTALL:-0}" = 1 ]; then
  cp "$deb" "$tmp/marrowtab.deb"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$tmp/marrowtab.deb" >"$tmp/apt.log" 2>&1 ||
    { cat "$tmp/apt.log" >&2; fail "apt-get install"; }
  dpkg-query -L marrowtab >"$tmp/files.txt"
  out=$(/usr/bin/marrowtab --version)
  [ "$out" = "Marrowtab $version" ] || fail "installed --version printed '$out'"
  man -w marrowtab >/dev/null || fail "man cannot find marrowtab(1)"
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq marrowtab >>"$tmp/apt.log" 2>&1 ||
    { cat "$tmp/apt.log" >&2; fail "apt-get remove"; }
  while read -r f; do
    if [ -f "$f" ] || [ -L "$f" ]; then fail "$f is still there after removal"; fi
  done <"$tmp/files.txt"
  [ ! -d /usr/share/doc/marrowtab ] || fail "/usr/share/doc/marrowtab is still there after removal"
  echo "installed, ran $out, removed: no file left"
else
  echo "skipped: needs root and MARROWTAB_TEST_SYSTEM_INSTALL=1"
fi
echo "package test passed"
