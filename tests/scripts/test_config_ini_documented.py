#!/usr/bin/env python3
"""Every key the program reads from config.ini is in the user guide's config.ini table, and the
table names no key the program does not read.

Usage: test_config_ini_documented.py CONFIG_READER_CPP USER_GUIDE_MD
"""
import re
import sys

TABLE_INTRO = "`config.ini` is optional and knows these values:"


def keys_read(cpp_text):
    """(section, key) pairs of the ini.Read...("Section", "Key", ...) calls of ReadConfigIni."""
    start = cpp_text.index("ReadConfigIni(")
    end = cpp_text.index("\n}\n", start)
    return set(re.findall(r'\bini\.Read\w*\(\s*"([^"]+)"\s*,\s*"([^"]+)"', cpp_text[start:end]))


def keys_documented(guide_text):
    """(section, key) pairs of the table after TABLE_INTRO; a cell may list keys: `A`, `B`."""
    lines = guide_text[guide_text.index(TABLE_INTRO) + len(TABLE_INTRO):].lstrip("\n").splitlines()
    pairs = set()
    for line in lines:
        if not line.startswith("|"):
            break
        cells = [c.strip() for c in line.strip("|").split("|")]
        section = re.fullmatch(r"`([^`]+)`", cells[0])
        if section:
            pairs.update((section.group(1), key) for key in re.findall(r"`([^`]+)`", cells[1]))
    return pairs


def main():
    cpp_path, guide_path = sys.argv[1:3]
    with open(cpp_path, encoding="utf-8") as f:
        read = keys_read(f.read())
    with open(guide_path, encoding="utf-8") as f:
        documented = keys_documented(f.read())
    if not read:
        print(f"no config.ini key found in {cpp_path}")
        return 1
    missing = sorted(read - documented)
    extra = sorted(documented - read)
    for section, key in missing:
        print(f"[{section}] {key} is read from config.ini but missing in the table of {guide_path}")
    for section, key in extra:
        print(f"[{section}] {key} is in the table of {guide_path} but the program does not read it")
    if missing or extra:
        return 1
    print(f"{len(read)} keys, all in the table: " + ", ".join(f"[{s}] {k}" for s, k in sorted(read)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
