#!/usr/bin/env python3
"""The man pages as the build makes them: mandoc -Tlint and groff (through man, 80 columns) report
nothing about either, marrowtab(1) has the sections of a command's page and points to
marrowtab-session(5), and marrowtab-session(5) holds README.md's session-file reference (every
heading and every key of its tables) while marrowtab(1) no longer does.

Usage: test_man_pages.py BUILT_PAGES_DIR README_MD
"""
import os
import re
import shutil
import subprocess
import sys

PAGES = ("marrowtab.1", "marrowtab-session.5")
COMMAND_SECTIONS = ("NAME", "SYNOPSIS", "DESCRIPTION", "ARGUMENTS", "EXIT STATUS", "SIGNALS", "FILES",
                    "ENVIRONMENT", "EXAMPLES", "SEE ALSO")
README_BEGIN = "<!-- session-files:begin -->"
README_END = "<!-- session-files:end -->"


def rendered(path):
    """The page as man shows it on an 80-column terminal, and what groff said on the way."""
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MAN_KEEP_FORMATTING="")
    r = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", path], env=env,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    # Overstrike (bold, underline) away.
    text = re.sub(r".\x08", "", r.stdout)
    return r.returncode, text, r.stderr


def words(text):
    """Letters and digits only, so that roff's quotes and dashes do not matter."""
    return re.sub(r"[^0-9A-Za-z]+", " ", text).strip()


def readme_reference(readme):
    """Headings and first-column keys of the session-file section of README.md."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    section = text[text.index(README_BEGIN):text.index(README_END)]
    heads = re.findall(r"^#{2,6} (.+)$", section, re.M)
    keys = set()
    for line in section.splitlines():
        m = re.match(r"\| (`[^|]+`) \|", line)
        if m:
            keys.update(re.findall(r"`([^`]+)`", m.group(1)))
    return heads, keys


def main():
    built, readme = sys.argv[1:3]
    failures = []
    if shutil.which("mandoc") is None:
        print("mandoc not found: apt-get install mandoc (bash scripts/setup.sh installs it)")
        return 1
    texts = {}
    for page in PAGES:
        path = os.path.join(built, page)
        if not os.path.isfile(path):
            print(f"{path} is not built (the marrowtab_manpage target; it needs pandoc and python3)")
            return 1
        lint = subprocess.run(["mandoc", "-Tlint", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True)
        if lint.stdout.strip() or lint.returncode != 0:
            failures.append(f"mandoc -Tlint {page} (status {lint.returncode}):\n{lint.stdout}")
        status, text, warnings = rendered(path)
        if status != 0 or warnings.strip():
            failures.append(f"man --warnings {page} (status {status}):\n{warnings}")
        texts[page] = text

    with open(os.path.join(built, "marrowtab.1"), encoding="utf-8") as f:
        command_roff = f.read()
    command_sections = re.findall(r"^\.SH (.+)$", command_roff, re.M)
    command_sections = [s.strip('"') for s in command_sections]
    for section in COMMAND_SECTIONS:
        if section not in command_sections:
            failures.append(f"marrowtab.1 has no section {section} (it has {command_sections})")
    if "marrowtab-session(5)" not in texts["marrowtab.1"]:
        failures.append("marrowtab.1 does not point to marrowtab-session(5)")

    heads, keys = readme_reference(readme)
    if len(heads) < 10 or len(keys) < 40:
        failures.append(f"README.md's session-file section looks cut: {len(heads)} headings, {len(keys)} keys")
    session_lines = {words(line) for line in texts["marrowtab-session.5"].splitlines()}
    command_lines = {words(line) for line in texts["marrowtab.1"].splitlines()}
    session_words = " " + words(texts["marrowtab-session.5"]) + " "
    for head in heads:
        if words(head) not in session_lines:
            failures.append(f"marrowtab-session.5 lacks the heading '{head}' of README.md")
        if words(head) in command_lines:
            failures.append(f"marrowtab.1 still holds the session-file reference ('{head}')")
    for key in sorted(keys):
        if " " + words(key) + " " not in session_words:
            failures.append(f"marrowtab-session.5 does not name the key {key}")
    if not re.search(r'^\.TH "MARROWTAB-SESSION" "5" ', open(os.path.join(built, "marrowtab-session.5"),
                                                          encoding="utf-8").read(), re.M):
        failures.append("marrowtab-session.5 is not titled MARROWTAB-SESSION(5)")

    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        return 1
    print(f"{', '.join(PAGES)}: clean under mandoc -Tlint and groff; {len(heads)} headings and {len(keys)} keys "
          "of the session-file reference in marrowtab-session.5")
    return 0


if __name__ == "__main__":
    sys.exit(main())
