#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, address and undefined-behaviour sanitizers) and
# runs each in turn for the given time. Seeds come from tests/data: the workbooks for the package
# and ZIP targets, their parts (extracted into a temporary folder) for the part readers and the
# quick tokenizer, the .xls files for the compound file reader, their workbook streams (taken out
# with olefile, when it is installed) for the XLS record loop. What a target finds is kept in
# build/fuzz/corpus/<target> for the next run.
# Usage: scripts/fuzz.sh [seconds per target] (default 300).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-300}"
bash scripts/setup.sh
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMARROWTAB_FUZZ=ON \
  -DMARROWTAB_BUILD_TESTS=OFF -DMARROWTAB_BUILD_BENCH=OFF >/dev/null
targets=(fuzz_xlsx_reader fuzz_zip_reader fuzz_part_styles fuzz_part_shared_strings fuzz_part_workbook
  fuzz_part_worksheet fuzz_xml_quick fuzz_cfb_reader fuzz_xls_records)
cmake --build build/fuzz --target "${targets[@]}"

seeds="$(mktemp -d)"
trap 'rm -rf "$seeds"' EXIT
for t in "${targets[@]}"; do mkdir -p "$seeds/$t" "build/fuzz/corpus/$t"; done
cp tests/data/*.xlsx "$seeds/fuzz_xlsx_reader"/
cp tests/data/*.xlsx "$seeds/fuzz_zip_reader"/
cp tests/data/*.xls "$seeds/fuzz_cfb_reader"/
# olefile is the system python's (scripts/setup.sh installs it there).
py=python3
if [ -x /usr/bin/python3 ]; then py=/usr/bin/python3; fi
"$py" - "$seeds/fuzz_xls_records" tests/data/*.xls <<'EOF'
import os, sys
try:
    import olefile
except ImportError:
    sys.exit(0)
for book in sys.argv[2:]:
    with olefile.OleFileIO(book) as f:
        if f.exists('Workbook'):
            with open(os.path.join(sys.argv[1], os.path.basename(book) + '-Workbook'), 'wb') as out:
                out.write(f.openstream('Workbook').read())
EOF
python3 - "$seeds" tests/data/*.xlsx <<'EOF'
import os, re, sys, zipfile
seeds, books = sys.argv[1], sys.argv[2:]
# The parts that seed each XML target.
parts = {
    'fuzz_part_styles': [r'xl/styles\.xml'],
    'fuzz_part_shared_strings': [r'xl/sharedStrings\.xml'],
    'fuzz_part_workbook': [r'xl/workbook\.xml'],
    'fuzz_part_worksheet': [r'xl/worksheets/[^/]+\.xml'],
    'fuzz_xml_quick': [r'xl/sharedStrings\.xml', r'xl/worksheets/[^/]+\.xml'],
}
for book in books:
    with zipfile.ZipFile(book) as z:
        for name in z.namelist():
            for target, patterns in parts.items():
                if any(re.fullmatch(p, name) for p in patterns):
                    seed = os.path.basename(book) + '-' + name.replace('/', '-')
                    with open(os.path.join(seeds, target, seed), 'wb') as f:
                        f.write(z.read(name))
EOF

# Every new sheet asks the user's locale for its paper size; in the C locale that costs nothing.
export LC_ALL=C
# A smaller quarantine than the default keeps freed memory from being handed out fresh all the time.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16}"
for t in "${targets[@]}"; do
  echo "== $t"
  case "$t" in
    fuzz_xlsx_reader | fuzz_zip_reader | fuzz_cfb_reader) max_len=200000 ;;
    fuzz_xls_records) max_len=65536 ;;
    *) max_len=16384 ;;
  esac
  build/fuzz/tests/fuzz/"$t" "build/fuzz/corpus/$t" "$seeds/$t" -max_total_time="$seconds" -max_len="$max_len" \
    -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 -artifact_prefix="build/fuzz/$t-"
done
