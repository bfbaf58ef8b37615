#!/usr/bin/env bash
# Slow tier: with DateCells, HeaderStyle and FitColumns on, LibreOffice converts the .xlsx and the
# .xls export to CSV with each date column shown in its own format, as the source wrote it, and
# keeps the bold header with its autofilter.
# Usage: libreoffice_date_cells.sh MARROWTAB_BINARY
set -euo pipefail
bin="$1"
command -v soffice >/dev/null || { echo "soffice is not installed (scripts/test.sh --slow installs it)"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work/d.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE t (id INTEGER, day TEXT, stamp TEXT, clock TEXT, eu TEXT)")
db.executemany("INSERT INTO t VALUES (?,?,?,?,?)", [
    (1, "2015-03-04", "2015-03-04 10:11:12", "10:11:12", "04/03/2015"),
    (2, "2024-02-29", "2024-02-29 23:59:59", "00:00:01", "29/02/2024"),
    (3, "not a date", "", "7:05:09", "31/12/1999"),
])
db.commit()
PY
fields='id###|day##yyyy-mm-dd#|stamp##yyyy-mm-dd hh24:mi:ss#|clock##hh24:mi:ss#|eu##dd/mm/yyyy#'
for ext in xlsx xls; do
  printf '[Unload]\nConvertType=TableToExcel\nSourceTable=t\nDestFile=%s\nSheetName=Data\nRecordLimit=0\nDateCells=1\nHeaderStyle=1\nFitColumns=1\nFields=%s\n[SourceDB]\nDatabase=%s\n' \
    "$work/d.$ext" "$fields" "$work/d.db" > "$work/d$ext.uld"
  HOME="$work" "$bin" "session=$work/d$ext.uld"
  # The cells as shown (the ninth filter token): without it dates take the locale's standard form.
  HOME="$work" soffice --headless --norestore --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true' \
    --outdir "$work/csv-$ext" "$work/d.$ext" >/dev/null 2>&1
  expected='id,day,stamp,clock,eu
1,2015-03-04,2015-03-04 10:11:12,10:11:12,04/03/2015
2,2024-02-29,2024-02-29 23:59:59,00:00:01,29/02/2024
3,not a date,,07:05:09,31/12/1999'
  actual="$(tr -d '\r' < "$work/csv-$ext/d.csv")"
  [ "$actual" = "$expected" ] || { printf 'LibreOffice read the .%s as:\n%s\nexpected:\n%s\n' "$ext" "$actual" "$expected"; exit 1; }
  # The header as LibreOffice keeps it: bold, with the autofilter over the written range (its
  # conversion drops the view of an .xlsx, frozen rows included, whoever wrote it; openpyxl and
  # xlrd check those in the quick tier).
  HOME="$work" soffice --headless --norestore --convert-to xlsx --outdir "$work/back-$ext" "$work/d.$ext" >/dev/null 2>&1
  header="$(/usr/bin/python3 -c "import openpyxl, sys; ws = openpyxl.load_workbook(sys.argv[1])['Data']; print(ws.auto_filter.ref, ws['A1'].font.b)" "$work/back-$ext/d.xlsx")"
  [ "$header" = "A1:E4 True" ] || { echo "LibreOffice kept the .$ext header as: $header"; exit 1; }
done
echo "LibreOffice shows the date cells of both formats in their columns' formats, the header bold and filtered"
