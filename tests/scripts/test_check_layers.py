#!/usr/bin/env python3
"""The layer check on small trees: each case is one file at a path, and whether the check passes.

Usage: test_check_layers.py CHECK_LAYERS_PY
"""
import os
import subprocess
import sys
import tempfile

# (path, file text, passes, text expected in the complaint)
CASES = [
    ("db/USqliteQuery.cpp", "#include <sqlite3.h>\n", True, ""),
    ("engine/UDataReader.cpp", "#include <sqlite3.h>\n", False, "engine/UDataReader.cpp"),
    ("ui/main/USqlRunner.cpp", '#include "sqlite3.h"\n', False, "ui/main/USqlRunner.cpp"),
    ("base/UBase.h", "  #  include <sqlite3.h>\n", False, "base/UBase.h"),
    ("main.cpp", "#include <sqlite3.h>\n", False, "main.cpp"),
    ("engine/UReader.cpp", '#include "db/USqliteQuery.h"\n', True, ""),
    ("engine/UReader.cpp", "// rows are read with sqlite3.h's calls in db/\n", True, ""),
    ("engine/UReader.cpp", "#include <sqlite3ext.h>\n", True, ""),
    ("tests/db/DbTestUtil.h", "#include <sqlite3.h>\n", True, ""),
    ("bench/bench_convert_rows.cpp", "#include <sqlite3.h>\n", True, ""),
    ("build/x.cpp", "#include <sqlite3.h>\n", True, ""),
    ("engine/UReader.cpp", '#include "ui/main/UMainForm.h"\n', False, "engine -> ui"),
    ("base/ULog.cpp", '#include "app/UApp.h"\n', False, "base -> app"),
    ("app/UApp.cpp", '#include "base/ULog.h"\n', True, ""),
]


def main():
    check = sys.argv[1]
    failures = []
    for path, text, passes, complaint in CASES:
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
            run = subprocess.run([sys.executable, check, root], capture_output=True, text=True)
        if (run.returncode == 0) != passes or complaint not in run.stderr:
            failures.append(f"{path} with {text.strip()!r}: exit {run.returncode}, stderr {run.stderr.strip()!r}")
    for f in failures:
        print("FAIL " + f, file=sys.stderr)
    print(f"{len(CASES) - len(failures)} of {len(CASES)} cases as expected")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
