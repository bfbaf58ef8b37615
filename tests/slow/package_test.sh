#!/usr/bin/env bash
# The Debian package as scripts/package.sh builds it (the tree MARROWTAB_PACKAGE_TREE names, else
# its own, build/deb; both with the hardening flags of dpkg-buildflags): control fields, the hardened executable, an install of that tree
# after building only the program, the unpacked program runs --version and one export, the man
# pages (clean under groff and mandoc -Tlint), desktop entry and metainfo are in it and valid, the home page and screenshots settings,
# and lintian (-I -E --pedantic) reports nothing but the tags accepted below. With
# MARROWTAB_TEST_SYSTEM_INSTALL=1, as root, it is also installed and removed with apt.
#   package_test.sh     (CMAKE_BUILD_PARALLEL_LEVEL limits the build's jobs)
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build="${MARROWTAB_PACKAGE_TREE:-$src/build/deb}"

tmp=$(mktemp -d)
restore=()
cleanup() {
  # The generated files moved aside for the install test go back, so nothing rebuilds.
  local f
  for f in "${restore[@]}"; do [ -e "$tmp/aside/$(basename "$f")" ] && mv "$tmp/aside/$(basename "$f")" "$f"; done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "== scripts/package.sh"
bash "$src/scripts/package.sh" "$tmp/pkg" >"$tmp/package.log" 2>&1 || { cat "$tmp/package.log" >&2; fail "scripts/package.sh"; }
deb=$(tail -n 1 "$tmp/package.log")
echo "$deb"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no CMAKE_PROJECT_VERSION in $build/CMakeCache.txt"
windows=$(sed -n 's/^MARROWTAB_WINDOWS:BOOL=//p' "$build/CMakeCache.txt")
homepage=$(sed -n 's/^MARROWTAB_HOMEPAGE:STRING=//p' "$build/CMakeCache.txt")

echo "== control fields"
dpkg-deb -f "$deb" Package Version Depends Recommends Homepage Section Maintainer
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
# Matched on captured output: with pipefail, grep -q ending a pipe early fails the pipe.
grep -q 'libisal2' <<<"$(dpkg-deb -f "$deb" Depends)" || fail "Depends lacks the shared libraries (shlibdeps)"
if [ "$windows" != OFF ]; then recommends="cron, xdg-utils"; else recommends="cron"; fi
[ "$(dpkg-deb -f "$deb" Recommends)" = "$recommends" ] || fail "Recommends is not '$recommends'"
# The home page is left out cleanly unless it is set.
[ "$(dpkg-deb -f "$deb" Homepage)" = "$homepage" ] || fail "Homepage is not '$homepage'"
if [ -z "$homepage" ] && grep -qi '^Homepage' <<<"$(dpkg-deb -I "$deb" control)"; then
  fail "an empty Homepage field"
fi

echo "== unpacked"
root="$tmp/root"
dpkg-deb -x "$deb" "$root"
(cd "$root" && find . -type f | sort)
for f in usr/bin/marrowtab usr/share/man/man1/marrowtab.1.gz usr/share/man/man5/marrowtab-session.5.gz \
  usr/share/doc/marrowtab/examples/make_sample_db.py usr/share/doc/marrowtab/copyright \
  usr/share/doc/marrowtab/changelog.gz usr/share/doc/marrowtab/user-guide.md \
  usr/share/doc/marrowtab/README.md usr/share/doc/marrowtab/LICENSE usr/share/doc/marrowtab/THIRD-PARTY.md; do
  [ -f "$root/$f" ] || fail "$f is not in the package"
done
grep -q ', stripped' <<<"$(file "$root/usr/bin/marrowtab")" || fail "the executable is not stripped"
sections=$(readelf -S -W "$root/usr/bin/marrowtab")
if grep -q ' \.comment ' <<<"$sections"; then fail "the executable keeps its .comment section"; fi

echo "== hardening"
# The features dpkg-buildflags gives here; the newer ones (stack clash, control flow) it does not.
dynamic=$(readelf -d -W "$root/usr/bin/marrowtab")
grep -q 'FLAGS_1.*NOW' <<<"$dynamic" || grep -q 'BIND_NOW' <<<"$dynamic" || fail "no immediate binding (-z now)"
grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || fail "not a position-independent executable"
grep -q 'GNU_RELRO' <<<"$(readelf -l -W "$root/usr/bin/marrowtab")" || fail "no read-only relocations (-z relro)"
symbols=$(readelf --dyn-syms -W "$root/usr/bin/marrowtab")
grep -q '__[a-z0-9_]*_chk@' <<<"$symbols" || fail "no fortified functions (_FORTIFY_SOURCE)"
grep -q '__stack_chk_fail@' <<<"$symbols" || fail "no stack protector"
if command -v hardening-check >/dev/null; then
  hc=$(hardening-check "$root/usr/bin/marrowtab" || true)
  echo "$hc"
  for feature in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
    "Read-only relocations" "Immediate binding"; do
    grep -q "^ $feature: yes" <<<"$hc" || fail "hardening-check: $feature"
  done
fi

echo "== install after building only the program"
# A tree in which only the program was built has neither the changelog nor the man pages; the
# README's install command still succeeds and strips the program.
mkdir -p "$tmp/aside"
for f in "$build/packaging/changelog.gz" "$build/packaging/marrowtab.1.gz" "$build/packaging/marrowtab-session.5.gz"; do
  restore+=("$f")
  mv "$f" "$tmp/aside/"
done
DESTDIR="$tmp/staged" cmake --install "$build" --prefix /usr/local --strip >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log" >&2; fail "cmake --install without the changelog and the man pages"; }
for f in "${restore[@]}"; do mv "$tmp/aside/$(basename "$f")" "$f"; done
restore=()
[ -f "$tmp/staged/usr/local/bin/marrowtab" ] || fail "the install has no program"
[ ! -e "$tmp/staged/usr/local/share/doc/marrowtab/changelog.gz" ] || fail "the install test ran with a changelog"
grep -q ', stripped' <<<"$(file "$tmp/staged/usr/local/bin/marrowtab")" || fail "cmake --install --strip left symbols"
[ -f "$tmp/staged/usr/local/share/doc/marrowtab/copyright" ] || fail "the install has no copyright file"

out=$("$root/usr/bin/marrowtab" --version)
echo "$out"
[ "$out" = "Marrowtab $version" ] || fail "--version printed '$out'"

echo "== man pages"
grep -q '^\.SH EXIT STATUS' <<<"$(zcat "$root/usr/share/man/man1/marrowtab.1.gz")" || fail "man page lacks EXIT STATUS"
grep -q '^\.SS Keys of \[SourceDB\]' <<<"$(zcat "$root/usr/share/man/man5/marrowtab-session.5.gz")" ||
  fail "marrowtab-session(5) lacks the keys of [SourceDB]"
for page in man1/marrowtab.1.gz man5/marrowtab-session.5.gz; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$root/usr/share/man/$page" \
    >/dev/null 2>"$tmp/man.err"
  [ ! -s "$tmp/man.err" ] || { cat "$tmp/man.err" >&2; fail "groff warns about $page"; }
  # mandoc reads the gzipped page itself; -Tlint prints nothing for a clean page.
  mandoc -Tlint "$root/usr/share/man/$page" >"$tmp/mandoc.txt" 2>&1 || true
  [ ! -s "$tmp/mandoc.txt" ] || { cat "$tmp/mandoc.txt" >&2; fail "mandoc -Tlint warns about $page"; }
done

if [ "$windows" != OFF ]; then
  echo "== desktop entry, icon, metainfo"
  desktop-file-validate "$root/usr/share/applications/marrowtab.desktop" || fail "desktop-file-validate"
  /usr/bin/python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' \
    "$root/usr/share/icons/hicolor/scalable/apps/marrowtab.svg" || fail "icon is not well-formed XML"
  metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml)
  [ "$(echo "$metainfo" | wc -l)" = 1 ] || fail "not one metainfo file: $metainfo"
  appstreamcli validate --pedantic --no-net "$metainfo" || fail "appstreamcli validate"
  # The file is named after the component id, all lower case; the launchable is the desktop entry.
  /usr/bin/python3 - "$metainfo" "$root/usr/share/applications" "$homepage" <<'PY' || fail "metainfo"
import os, re, sys, xml.dom.minidom
path, apps, homepage = sys.argv[1:]
doc = xml.dom.minidom.parse(path)
text = lambda tag: [e.firstChild.data for e in doc.getElementsByTagName(tag)]
cid = doc.getElementsByTagName("id")[0].firstChild.data
assert re.fullmatch(r"[a-z0-9_.]+", cid), cid
assert os.path.basename(path) == cid + ".metainfo.xml", (path, cid)
launchables = text("launchable")
assert launchables and all(os.path.isfile(os.path.join(apps, d)) for d in launchables), launchables
assert text("url") == ([homepage] if homepage else []), text("url")
print(f"metainfo: id {cid}, launchable {launchables}, url {text('url')}")
PY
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
# No tag is overridden in the package. Every tag at any level, pedantic included, fails the test
# but these:
# - extra-license-file: LICENSE stays beside THIRD-PARTY.md, which names it;
# - spelling-error-in-binary "allready": the text of workbook warning 3003, kept as it is;
# - spelling-error-in-binary of a word that is in none of our sources: bytes of machine code.
# --tag-display-limit 0 is the newer spelling of --no-tag-display-limit (which lintian now warns about).
lintian -I -E --pedantic --tag-display-limit 0 "$deb" >"$tmp/lintian.txt" 2>"$tmp/lintian.err" || true
grep -v 'running with root privileges' "$tmp/lintian.err" >&2 || true
cat "$tmp/lintian.txt"
while read -r level _ tag word _; do
  case "$tag" in
    extra-license-file) continue ;;
    spelling-error-in-binary)
      [ "$word" = allready ] && continue
      if ! grep -rqw --include='*.cpp' --include='*.h' --include='*.ui' -- "$word" \
        "$src/app" "$src/base" "$src/db" "$src/engine" "$src/session" "$src/excel" "$src/workbook" \
        "$src/support" "$src/ui" "$src/main.cpp"; then
        continue
      fi ;;
  esac
  fail "lintian: $level $tag $word"
done < <(grep -E '^[EWIPX]: ' "$tmp/lintian.txt" || true)

echo "== home page and screenshots"
# A tree configured with them (nothing built): the metainfo carries them and still validates, and
# the package would carry the Homepage field.
url="https://marrowtab.example.org/?a=1&b=2"
shot="https://marrowtab.example.org/shots/main-window.png"
cmake -S "$src" -B "$tmp/configured" -G Ninja -DMARROWTAB_BUILD_TESTS=OFF -DMARROWTAB_BUILD_BENCH=OFF \
  -DMARROWTAB_WINDOWS="${windows:-ON}" -DMARROWTAB_HOMEPAGE="$url" \
  "-DMARROWTAB_SCREENSHOTS=$shot|The main window with a database open;$shot?2|The export wizard" \
  >"$tmp/configure.log" 2>&1 || { cat "$tmp/configure.log" >&2; fail "configure with a home page"; }
grep -qF "set(CPACK_DEBIAN_PACKAGE_HOMEPAGE \"$url\")" "$tmp/configured/CPackConfig.cmake" ||
  fail "CPack is not given the home page"
configured=$(ls "$tmp"/configured/packaging/*.metainfo.xml)
appstreamcli validate --pedantic --no-net "$configured" || fail "appstreamcli validate with a home page"
/usr/bin/python3 - "$configured" "$url" "$shot" <<'PY' || fail "metainfo with a home page"
import sys, xml.dom.minidom
path, url, shot = sys.argv[1:]
doc = xml.dom.minidom.parse(path)
urls = [(e.getAttribute("type"), e.firstChild.data) for e in doc.getElementsByTagName("url")]
assert urls == [("homepage", url)], urls
shots = [(s.getAttribute("type"), s.getElementsByTagName("image")[0].firstChild.data,
          s.getElementsByTagName("caption")[0].firstChild.data) for s in doc.getElementsByTagName("screenshot")]
assert shots == [("default", shot, "The main window with a database open"),
                 ("extra", shot + "?2", "The export wizard")], shots
print(f"metainfo: url {urls}, {len(shots)} screenshots")
PY
if cmake -S "$src" -B "$tmp/configured" -DMARROWTAB_HOMEPAGE="marrowtab.example.org" >"$tmp/configure.log" 2>&1; then
  fail "a home page that is not an http or https address was taken"
fi

echo "== the package of a build without windows"
# Nothing opens files with xdg-open there: cron alone is recommended (configured, nothing built).
cmake -S "$src" -B "$tmp/headless" -G Ninja -DMARROWTAB_BUILD_TESTS=OFF -DMARROWTAB_BUILD_BENCH=OFF \
  -DMARROWTAB_WINDOWS=OFF >"$tmp/configure.log" 2>&1 || { cat "$tmp/configure.log" >&2; fail "configure without windows"; }
grep -qF 'set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cron")' "$tmp/headless/CPackConfig.cmake" ||
  fail "the package without windows does not recommend cron alone"

echo "== system install"
if [ "$(id -u)" = 0 ] && [ "${MARROWTAB_TEST_SYSTEM_INSTALL:-0}" = 1 ]; then
  cp "$deb" "$tmp/marrowtab.deb"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$tmp/marrowtab.deb" >"$tmp/apt.log" 2>&1 ||
    { cat "$tmp/apt.log" >&2; fail "apt-get install"; }
  dpkg-query -L marrowtab >"$tmp/files.txt"
  out=$(/usr/bin/marrowtab --version)
  [ "$out" = "Marrowtab $version" ] || fail "installed --version printed '$out'"
  man -w marrowtab >/dev/null || fail "man cannot find marrowtab(1)"
  man -w 5 marrowtab-session >/dev/null || fail "man cannot find marrowtab-session(5)"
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
