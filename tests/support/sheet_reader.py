#!/usr/bin/python3
"""Reads spreadsheets back for the tests, with real readers: an XLSX file
with openpyxl (the cells as written, the formulas' cached results, and the
formulas worked out again here from the cells they name), CSV files with
Python's csv module. Prints one JSON object."""
import csv
import json
import re
import sys

import openpyxl

REF = re.compile(r"(?:'((?:[^']|'')+)'!)?\$?([A-Z]+)\$?([0-9]+)")


def evaluate(book, sheet, formula, seen=()):
    """Works out the formulas the program writes: a cell, a SUM of a range
    in one column, and + and - of cells."""
    expr = formula[1:]
    m = re.fullmatch(r"SUM\(([A-Z]+)([0-9]+):([A-Z]+)([0-9]+)\)", expr)
    if m:
        col, first, _, last = m.group(1), int(m.group(2)), m.group(3), int(m.group(4))
        return sum(value(book, sheet, f"{col}{r}", seen) for r in range(first, last + 1))
    total, sign, pos = 0.0, 1, 0
    for token in re.finditer(r"([+-]?)(" + REF.pattern + r"|[0-9.]+)", expr):
        if token.start() != pos:
            raise ValueError(f"cannot work out {formula}")
        pos = token.end()
        sign = -1 if token.group(1) == "-" else 1
        ref = REF.fullmatch(token.group(2))
        if ref:
            other = ref.group(1).replace("''", "'") if ref.group(1) else sheet
            total += sign * value(book, other, ref.group(2) + ref.group(3), seen)
        else:
            total += sign * float(token.group(2))
    if pos != len(expr):
        raise ValueError(f"cannot work out {formula}")
    return total


def value(book, sheet, name, seen):
    if (sheet, name) in seen:
        raise ValueError(f"circular reference at {sheet}!{name}")
    v = book[sheet][name].value
    if isinstance(v, str) and v.startswith("="):
        return evaluate(book, sheet, v, seen + ((sheet, name),))
    return float(v or 0)


def read_xlsx(path):
    book = openpyxl.load_workbook(path)
    cached = openpyxl.load_workbook(path, data_only=True)
    out = {"sheets": []}
    for ws in book.worksheets:
        rows, results, worked = [], {}, {}
        for row in ws.iter_rows():
            cells = []
            for c in row:
                v = c.value
                cells.append(v)
                if isinstance(v, str) and v.startswith("="):
                    results[c.coordinate] = cached[ws.title][c.coordinate].value
                    worked[c.coordinate] = evaluate(book, ws.title, v)
            rows.append(cells)
        formats = {c.coordinate: c.number_format for row in ws.iter_rows() for c in row
                   if isinstance(c.value, (int, float)) or (isinstance(c.value, str) and c.value.startswith("="))}
        out["sheets"].append({"name": ws.title, "rows": rows, "results": results, "worked": worked,
                              "formats": formats})
    return out


def main():
    if sys.argv[1] == "xlsx":
        print(json.dumps(read_xlsx(sys.argv[2]), default=str))
    else:
        files = {}
        for path in sys.argv[2:]:
            with open(path, newline="", encoding="utf-8") as f:
                raw = f.read()
            with open(path, newline="", encoding="utf-8") as f:
                rows = list(csv.reader(f, strict=True))
            # Every record ends in CRLF; a line break inside a field stays as typed.
            files[path] = {"rows": rows, "crlf": raw.endswith("\r\n") and raw.count("\r\n") == len(rows)}
        print(json.dumps(files))


main()
