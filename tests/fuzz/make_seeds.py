#!/usr/bin/env python3
"""Seeds for the fuzz targets, one folder each under OUT, from the workbooks in DATA: the
workbooks for the package and ZIP targets, their parts for the part readers and the quick
tokenizer, the .xls files for the compound file reader and their workbook streams (with olefile,
when it is installed) for the XLS record loop.

Usage: make_seeds.py OUT DATA
"""
import glob
import os
import re
import shutil
import sys
import zipfile

# The parts that seed each XML target.
PARTS = {
    'fuzz_part_styles': [r'xl/styles\.xml'],
    'fuzz_part_shared_strings': [r'xl/sharedStrings\.xml'],
    'fuzz_part_workbook': [r'xl/workbook\.xml'],
    'fuzz_part_worksheet': [r'xl/worksheets/[^/]+\.xml'],
    'fuzz_xml_quick': [r'xl/sharedStrings\.xml', r'xl/worksheets/[^/]+\.xml'],
}
WHOLE = {'fuzz_xlsx_reader': '*.xlsx', 'fuzz_zip_reader': '*.xlsx', 'fuzz_cfb_reader': '*.xls'}


def main(out, data):
    for target in list(PARTS) + list(WHOLE) + ['fuzz_xls_records']:
        os.makedirs(os.path.join(out, target), exist_ok=True)
    for target, pattern in WHOLE.items():
        for book in sorted(glob.glob(os.path.join(data, pattern))):
            shutil.copy(book, os.path.join(out, target))
    for book in sorted(glob.glob(os.path.join(data, '*.xlsx'))):
        with zipfile.ZipFile(book) as z:
            for name in z.namelist():
                for target, patterns in PARTS.items():
                    if any(re.fullmatch(p, name) for p in patterns):
                        seed = os.path.basename(book) + '-' + name.replace('/', '-')
                        with open(os.path.join(out, target, seed), 'wb') as f:
                            f.write(z.read(name))
    try:
        import olefile
    except ImportError:
        olefile = None
    records = os.path.join(out, 'fuzz_xls_records')
    for book in sorted(glob.glob(os.path.join(data, '*.xls'))):
        if olefile is None:
            break
        with olefile.OleFileIO(book) as f:
            if f.exists('Workbook'):
                with open(os.path.join(records, os.path.basename(book) + '-Workbook'), 'wb') as w:
                    w.write(f.openstream('Workbook').read())
    if not os.listdir(records):
        # Without olefile the record loop still gets the whole files: its reader finds no stream
        # and the mutations reach the record loop less often, but the target runs.
        for book in sorted(glob.glob(os.path.join(data, '*.xls'))):
            shutil.copy(book, records)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
