#!/usr/bin/env bash
# Slow tier: a 1,000,000 x 10 export of long, mostly unique texts, whose sheet is large enough for
# the writer to keep room for ZIP64 sizes, is a plain ZIP that LibreOffice opens (it refuses ZIP64
# entries). Usage: libreoffice_large_export.sh MARROWTAB_BINARY
set -euo pipefail
bin="$1"
command -v soffice >/dev/null || { echo "soffice is not installed (scripts/test.sh --slow installs it)"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work/big.db" <<'PY'
import random, sqlite3, string, sys
random.seed(7)
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE t (id INTEGER, qty INTEGER, price REAL, name TEXT, descr TEXT, day TEXT, ts TEXT, note TEXT, cat INTEGER, x REAL)")
words = ["alpha", "beta", "gamma", "north", "south", "order", "box", "model", "debit", "credit", "review", "branch"]
letters = string.ascii_letters + string.digits
def rows():
    for i in range(1, 1000001):
        name = "".join(random.choices(letters, k=random.randint(10, 20)))
        descr = " ".join(random.choice(words) if random.random() < 0.7 else str(random.randint(1, 99999)) for _ in range(random.randint(6, 12)))
        note = None if i % 2 else descr[:random.randint(3, 25)]
        yield (i, random.randint(1, 10**9), round(random.uniform(1, 50000), 2), name, descr,
               "%04d-%02d-%02d" % (random.randint(2000, 2024), random.randint(1, 12), random.randint(1, 28)),
               "%04d-%02d-%02d %02d:%02d:%02d" % (random.randint(2000, 2024), random.randint(1, 12), random.randint(1, 28),
                                                 random.randint(0, 23), random.randint(0, 59), random.randint(0, 59)),
               note, random.randint(1, 5), random.random() * 10**random.randint(0, 6))
db.executemany("INSERT INTO t VALUES (?,?,?,?,?,?,?,?,?,?)", rows())
db.commit()
PY
printf '[Unload]\nConvertType=TableToExcel\nSourceTable=t\nDestFile=%s\nSheetName=Data\nRecordLimit=0\n[SourceDB]\nDatabase=%s\n' \
  "$work/big.xlsx" "$work/big.db" > "$work/big.uld"
HOME="$work" "$bin" "session=$work/big.uld"
/usr/bin/python3 - "$work/big.xlsx" <<'PY'
import struct, sys, zipfile
path = sys.argv[1]
data = open(path, "rb").read()
assert data.find(b"PK\x06\x06") < 0 and data.find(b"PK\x06\x07") < 0, "ZIP64 end records"
z = zipfile.ZipFile(path)
reserved = 0
for info in z.infolist():
    assert info.extract_version == 20 and not info.extra, (info.filename, info.extract_version, info.extra)
    sig, ver, _, _, _, _, _, _, _, nlen, elen = struct.unpack("<IHHHHHIIIHH", data[info.header_offset:info.header_offset + 30])
    assert ver == 20, info.filename
    extra = data[info.header_offset + 30 + nlen:info.header_offset + 30 + nlen + elen]
    assert not extra.startswith(b"\x01\x00"), ("ZIP64 extra field", info.filename)
    reserved += bool(extra)
assert reserved, "no entry reached the size at which ZIP64 room is kept: the case is not tested"
PY
HOME="$work" soffice --headless --norestore --convert-to csv --outdir "$work/csv" "$work/big.xlsx" >/dev/null 2>&1
lines=$(wc -l < "$work/csv/big.csv")
[ "$lines" = 1000001 ] || { echo "LibreOffice read $lines lines, expected 1000001"; exit 1; }
tail -1 "$work/csv/big.csv" | grep -q '^1000000,' || { echo "last row is not row 1000000"; exit 1; }
echo "LibreOffice read all 1,000,001 rows"
