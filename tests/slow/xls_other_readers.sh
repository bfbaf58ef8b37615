#!/usr/bin/env bash
# Slow tier: .xls workbooks written by marrowtab give the same cells in three readers we did not
# write: xlrd, LibreOffice (headless conversion of each sheet to CSV) and SheetJS (npm "xlsx").
# One export makes the workbook, a second adds a sheet to it, so the read-then-save path is
# covered too. Usage: xls_other_readers.sh MARROWTAB_BINARY SHEETJS_FOLDER
set -euo pipefail
bin="$1"
sheetjs="$2"
command -v soffice >/dev/null || { echo "soffice is not installed (scripts/test.sh --slow installs it)"; exit 1; }
[ -d "$sheetjs/node_modules/xlsx" ] || { echo "SheetJS is not installed in $sheetjs (scripts/setup.sh --with-libreoffice)"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work/t.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE people (id INTEGER, name TEXT, amount REAL, city TEXT)")
cities = ["Lisboa", "Zürich", "Kraków", "東京", "São Paulo", None]
db.executemany("INSERT INTO people VALUES (?,?,?,?)",
               [(i, "person %d" % i, round(i * 1.25 - 500, 2), cities[i % len(cities)]) for i in range(1, 3001)])
db.execute("CREATE TABLE codes (code TEXT, n INTEGER)")
db.executemany("INSERT INTO codes VALUES (?,?)", [("c%04d" % i, i * 1000) for i in range(200)])
db.commit()
PY
for t in people codes; do
  printf '[Unload]\nConvertType=TableToExcel\nSourceTable=%s\nDestFile=%s\nSheetName=%s\nRecordLimit=0\n[SourceDB]\nDatabase=%s\n' \
    "$t" "$work/out.xls" "$t" "$work/t.db" > "$work/$t.uld"
  HOME="$work" "$bin" "session=$work/$t.uld"
done

# Each reader prints "sheet<TAB>row<TAB>col<TAB>value" for every non-empty cell, numbers as %.10g.
/usr/bin/python3 - "$work/out.xls" > "$work/xlrd.txt" <<'PY'
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
for s in book.sheets():
    for r in range(s.nrows):
        for c in range(s.ncols):
            v = s.cell_value(r, c)
            if v == "":
                continue
            print("%s\t%d\t%d\t%s" % (s.name, r, c, ("%.10g" % v) if isinstance(v, float) else v))
PY
NODE_PATH="$sheetjs/node_modules" node - "$work/out.xls" > "$work/sheetjs.txt" <<'JS'
const XLSX = require("xlsx");
const book = XLSX.readFile(process.argv[2]);
const out = [];
for (const name of book.SheetNames) {
  const rows = XLSX.utils.sheet_to_json(book.Sheets[name], {header: 1, raw: true, blankrows: true});
  rows.forEach((row, r) => row.forEach((v, c) => {
    if (v === undefined || v === "") return;
    out.push(`${name}\t${r}\t${c}\t${typeof v === "number" ? Number(v.toPrecision(10)).toString() : v}`);
  }));
}
process.stdout.write(out.map((l) => l + "\n").join(""));
JS
# %.10g and toPrecision(10) agree on these values except for the exponent forms, which none has.
if ! diff <(sort "$work/xlrd.txt") <(sort "$work/sheetjs.txt") > "$work/diff.txt"; then
  echo "SheetJS and xlrd read different cells:"; head -20 "$work/diff.txt"; exit 1
fi

# LibreOffice: every sheet to its own CSV file (sheet index -1), compared with xlrd's cells.
HOME="$work" soffice --headless --norestore \
  --convert-to 'csv:Text - txt - csv (StarCalc):9,34,76,1,,0,false,false,false,false,false,-1' \
  --outdir "$work/csv" "$work/out.xls" >/dev/null 2>&1
/usr/bin/python3 - "$work" <<'PY'
import csv, glob, os, sys
work = sys.argv[1]
want = {}
for line in open(os.path.join(work, "xlrd.txt"), encoding="utf-8"):
    s, r, c, v = line.rstrip("\n").split("\t")
    want[(s, int(r), int(c))] = v
got = {}
for path in glob.glob(os.path.join(work, "csv", "out-*.csv")):
    sheet = os.path.basename(path)[len("out-"):-len(".csv")]
    with open(path, encoding="utf-8", newline="") as f:
        for r, row in enumerate(csv.reader(f, delimiter="\t")):
            for c, v in enumerate(row):
                if v != "":
                    try:
                        v = "%.10g" % float(v) if not v.startswith("person") else v
                    except ValueError:
                        pass
                    got[(sheet, r, c)] = v
if got != want:
    diff = sorted(set(got.items()) ^ set(want.items()))[:20]
    sys.exit("LibreOffice and xlrd read different cells: %r" % diff)
print("xlrd, SheetJS and LibreOffice read the same %d cells on %d sheets" % (len(want), len({k[0] for k in want})))
PY
