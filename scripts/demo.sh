#!/usr/bin/env bash
# Installs, builds and runs Marrowtab in command-line mode: exports the bundled sample database
# (made by scripts/make_sample_db.py) through a session file to an .xlsx workbook, one sheet per
# table and view.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release --target marrowtab
out="$PWD/build/sample"
mkdir -p "$out"
rm -f "$out/sample.db" "$out/sample.xlsx" "$out/sample.xlsx.bak" "$out/export.log"
/usr/bin/python3 scripts/make_sample_db.py "$out/sample.db"
cat > "$out/sample.ula" <<SESSION
[Unload]
ConvertType=TableSetToExcelSet
SourceType=TableSet
DestType=ExcelSet
SelectedItems=customers,products,orders,order_items,order_totals
DestFile=$out/sample.xlsx
FileType=Xlsx (Excel 2007)
StoreType=1 Table 1 Sheet
RecordLimit=0
[SourceDB]
Database=$out/sample.db
SESSION
status=0
build/release/marrowtab "session=$out/sample.ula" "logfile=$out/export.log" || status=$?
cat "$out/export.log"
echo
echo "Exit status: $status"
echo "Workbook: $out/sample.xlsx"
/usr/bin/python3 - "$out/sample.xlsx" <<'PY'
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
for ws in wb.worksheets:
    rows = sum(1 for _ in ws.iter_rows())
    print(f"  sheet {ws.title}: {rows} rows (header included)")
PY
exit "$status"
