#!/usr/bin/env python3
"""Lists the include edges between layers and fails on one that points upward.

Layers, lowest first: the foundation (base), the database (db), the engine, options and
sessions (session), the workbook component (workbook), the Excel writer (excel), the application
and command line (app), support services (support), the windows (ui). A file may include its own
layer and those below it.

SQLite is reached through the database layer only: no program file outside db/ includes sqlite3.h
(tests and benchmarks, which link the pinned library themselves, may).

Usage: check_layers.py [FOLDER]  the files git tracks here, or every C++ file of FOLDER (a copy to
try the checks on).
"""
import os
import re
import subprocess
import sys

RANKS = [("base/", 0), ("db/", 1), ("engine/", 2), ("session/", 3), ("workbook/", 4), ("excel/", 5),
         ("app/", 6), ("support/", 7), ("ui/", 8)]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SQLITE_HEADER = re.compile(r'^\s*#\s*include\s*[<"]sqlite3\.h[>"]', re.M)
SQLITE_ALLOWED = ("db/", "tests/", "bench/")


def rank(path):
    for prefix, r in RANKS:
        if path.startswith(prefix):
            return r, prefix.rstrip("/")
    return None, None


def source_files(folder):
    if folder is None:
        return ".", subprocess.run(["git", "ls-files", "*.cpp", "*.h"], capture_output=True, text=True,
                                   check=True).stdout.split()
    found = []
    for top, dirs, names in os.walk(folder):
        dirs[:] = sorted(d for d in dirs if d != "build" and not d.startswith("."))
        found += [os.path.relpath(os.path.join(top, n), folder).replace(os.sep, "/") for n in sorted(names)
                  if n.endswith((".cpp", ".h"))]
    return folder, found


def main():
    folder, files = source_files(sys.argv[1] if len(sys.argv) > 1 else None)
    edges, wrong, sqlite = {}, [], []
    for f in files:
        with open(os.path.join(folder, f), encoding="utf-8") as src:
            text = src.read()
        if SQLITE_HEADER.search(text) and not f.startswith(SQLITE_ALLOWED):
            sqlite.append(f)
        fr, fl = rank(f)
        if fr is None:
            continue  # tests, benchmarks and main may use any layer
        for inc in INCLUDE.findall(text):
            ir, il = rank(inc)
            if ir is None or il == fl:
                continue
            edges[(fl, il)] = edges.get((fl, il), 0) + 1
            if ir > fr:
                wrong.append(f"{f} includes {inc} ({fl} -> {il})")
    for (a, b), n in sorted(edges.items(), key=lambda e: (rank(e[0][0] + "/")[0], rank(e[0][1] + "/")[0])):
        print(f"{a:9} -> {b:9} {n}")
    if wrong:
        print("\nIncludes that point to a higher layer:", file=sys.stderr)
        for w in wrong:
            print("  " + w, file=sys.stderr)
    if sqlite:
        print("\nsqlite3.h included outside db/ (use db/USqliteQuery.h):", file=sys.stderr)
        for f in sqlite:
            print("  " + f, file=sys.stderr)
    if wrong or sqlite:
        sys.exit(1)


if __name__ == "__main__":
    main()
