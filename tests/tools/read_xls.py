#!/usr/bin/env python3
"""Prints what xlrd reads from an .xls, one line per item:
SHEET <name> <visibility>      every sheet, in order (visibility 0 shown, 1 hidden, 2 very hidden)
<ref> <kind> <value>           every non-empty cell: text, number, bool or error, and the value
                               (repr of the text or number; the error's text)
"""
import sys

import xlrd

KINDS = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_DATE: "date",
         xlrd.XL_CELL_BOOLEAN: "bool", xlrd.XL_CELL_ERROR: "error"}


def main(path):
    book = xlrd.open_workbook(path, on_demand=False)
    for sheet in book.sheets():
        print(f"SHEET\t{sheet.name}\t{sheet.visibility}")
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                if cell.ctype == xlrd.XL_CELL_ERROR:
                    value = xlrd.error_text_from_code[cell.value]
                elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    value = repr(bool(cell.value))
                else:
                    value = repr(cell.value)
                print(f"{xlrd.formula.cellname(r, c)}\t{KINDS.get(cell.ctype, cell.ctype)}\t{value}")


if __name__ == "__main__":
    main(sys.argv[1])
