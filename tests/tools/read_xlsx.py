#!/usr/bin/env python3
"""Prints what openpyxl (and Python's zipfile) read from an .xlsx, one line per item:
ENTRY <name>                 every ZIP entry, in archive order (after zipfile.testzip passed)
SHEET <name>                 every sheet, in order
<ref> <type> <value>         every non-empty cell: openpyxl's data type and repr of the value
"""
import sys
import zipfile

import openpyxl


def main(path):
    with zipfile.ZipFile(path) as z:
        bad = z.testzip()
        if bad:
            sys.exit(f"corrupt entry {bad}")
        for info in z.infolist():
            print(f"ENTRY\t{info.filename}")
    # Through a file object: openpyxl judges file names by their extension (".bak" copies too).
    with open(path, "rb") as f:
        wb = openpyxl.load_workbook(f)
    for ws in wb.worksheets:
        print(f"SHEET\t{ws.title}")
        for row in ws.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                print(f"{cell.coordinate}\t{cell.data_type}\t{cell.value!r}")


if __name__ == "__main__":
    main(sys.argv[1])
