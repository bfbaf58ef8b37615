#!/usr/bin/env bash
# Starts the windows on a virtual X display with the bundled sample database and saves PNG
# pictures of the main window, the logon and start dialogs and every wizard page of the four
# export kinds into build/screenshots/, at 100 % and at 150 % scale (QT_SCALE_FACTOR=1.5), and of a
# data window at the last row of a table of 1,000,000 rows.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --with-xvfb >/dev/null
bash scripts/build.sh release --target marrowtab --target marrowtab_screenshots >/dev/null
out="$PWD/build/screenshots"
rm -rf "$out"
mkdir -p "$out"
/usr/bin/python3 scripts/make_sample_db.py "$out/sample.db"
# The large table lives in a database of its own, so the wizards' table lists stay the sample's.
/usr/bin/python3 - "$out/large.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("create table big(id integer primary key, name text, code text, amount real, bucket integer)")
db.execute("with recursive n(x) as (select 1 union all select x + 1 from n where x < 1000000) "
           "insert into big select x, 'name ' || x, hex(randomblob(8)), x / 7.0, x % 97 from n")
db.commit()
db.close()
PY
for scale in 1 1.5; do
  dir="$out/scale-$scale"
  # A private home: the pictures show a first start, and nothing of the user's settings.
  home="$out/home-$scale"
  mkdir -p "$dir" "$home"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" QT_SCALE_FACTOR="$scale" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1920x1200x24" build/release/tests/tools/marrowtab_screenshots "$dir" "$out/sample.db" "$out/large.db"
done
echo "Screenshots in $out"
