#!/usr/bin/env python3
"""Lists the include edges between layers and fails on one that points upward.

Layers, lowest first: the foundation (app/base), the database (db), the engine, options and
sessions (session), the workbook component (workbook), the Excel writer (excel), the application
and command line (app), support services (support), the windows (ui). A file may include its own
layer and those below it.
"""
import re
import subprocess
import sys

RANKS = [("app/base/", 0), ("db/", 1), ("engine/", 2), ("session/", 3), ("workbook/", 4), ("excel/", 5),
         ("app/", 6), ("support/", 7), ("ui/", 8)]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def rank(path):
    for prefix, r in RANKS:
        if path.startswith(prefix):
            return r, prefix.rstrip("/")
    return None, None


def main():
    files = subprocess.run(["git", "ls-files", "*.cpp", "*.h"], capture_output=True, text=True, check=True).stdout.split()
    edges, wrong = {}, []
    for f in files:
        fr, fl = rank(f)
        if fr is None:
            continue  # tests, benchmarks and main may use any layer
        with open(f, encoding="utf-8") as src:
            for inc in INCLUDE.findall(src.read()):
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
        sys.exit(1)


if __name__ == "__main__":
    main()
