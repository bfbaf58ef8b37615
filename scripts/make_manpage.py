#!/usr/bin/env python3
"""Builds the marrowtab(1) man page: docs/marrowtab.1.md with the session-file reference of
README.md (between its session-files markers) put in, turned into roff by pandoc.

The reference is written once, in README.md; until README.md has the markers the man page keeps
the short text between its own readme:session-files markers.

  make_manpage.py --source docs/marrowtab.1.md --readme README.md --version 0.1.0.1 \
      --output build/marrowtab.1 [--gzip build/marrowtab.1.gz] [--pandoc pandoc] [--markdown FILE]
"""
import argparse
import gzip
import re
import subprocess
import sys
import tempfile

README_BEGIN = "<!-- session-files:begin -->"
README_END = "<!-- session-files:end -->"
PAGE_BEGIN = "<!-- readme:session-files:begin -->"
PAGE_END = "<!-- readme:session-files:end -->"
# The man page's sections are level 1; what comes from README.md goes below them.
TOP_LEVEL = 2
# Wide tables overflow an 80-column man page (groff cannot adjust their lines): each row becomes
# an entry of a definition list, the first cell its term, the second its text, the others labelled.
TABLES_TO_LISTS = r"""
function Table(tbl)
  local simple = pandoc.utils.to_simple_table(tbl)
  local function inlines(cell) return pandoc.utils.blocks_to_inlines(cell) end
  local items = {}
  for _, row in ipairs(simple.rows) do
    local defs = {}
    for i = 2, #row do
      local text = inlines(row[i])
      if #text > 0 then
        if i > 2 and #inlines(simple.headers[i]) > 0 then
          local label = inlines(simple.headers[i])
          label:insert(pandoc.Str(":"))
          text:insert(1, pandoc.Space())
          text:insert(1, pandoc.Emph(label))
        end
        table.insert(defs, pandoc.Para(text))
      end
    end
    table.insert(items, {inlines(row[1]), {defs}})
  end
  return pandoc.DefinitionList(items)
end
"""
FENCE = re.compile(r"^(```|~~~)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")


def between(lines, begin, end):
    """The lines strictly between the marker lines, or None when a marker is missing."""
    starts = [i for i, line in enumerate(lines) if line.strip() == begin]
    ends = [i for i, line in enumerate(lines) if line.strip() == end]
    if len(starts) != 1 or len(ends) != 1 or ends[0] <= starts[0]:
        return None
    return starts[0], ends[0]


def headings(lines):
    """(index, level, text) of each ATX heading outside fenced code blocks."""
    out, fenced = [], False
    for i, line in enumerate(lines):
        if FENCE.match(line):
            fenced = not fenced
            continue
        m = None if fenced else HEADING.match(line)
        if m:
            out.append((i, len(m.group(1)), m.group(2)))
    return out


def readme_section(readme_lines):
    span = between(readme_lines, README_BEGIN, README_END)
    if span is None:
        return None
    section = readme_lines[span[0] + 1:span[1]]
    while section and not section[0].strip():
        section.pop(0)
    # The man page already has the section title: drop the README's own.
    found = headings(section)
    if found and found[0][0] == 0 and re.match(r"(?i)session files?\b", found[0][2]):
        section = section[1:]
        found = headings(section)
    if found:
        shift = TOP_LEVEL - min(level for _, level, _ in found)
        for i, level, text in found:
            section[i] = "#" * min(6, max(1, level + shift)) + " " + text
    return section


def build_markdown(source_text, readme_text, version):
    lines = source_text.splitlines()
    if lines and lines[0].startswith("% "):
        # Title block: "% MARROWTAB(1) Marrowtab VERSION | User Commands".
        lines[0] = re.sub(r"(Marrowtab )\S+", lambda m: m.group(1) + version, lines[0], count=1)
    span = between(lines, PAGE_BEGIN, PAGE_END)
    if span is None:
        sys.exit(f"make_manpage: {PAGE_BEGIN} ... {PAGE_END} not found in the man page source")
    section = readme_section(readme_text.splitlines()) if readme_text is not None else None
    if section is None:
        section = lines[span[0] + 1:span[1]]
    return "\n".join(lines[:span[0]] + [""] + section + [""] + lines[span[1] + 1:]) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--source", required=True)
    ap.add_argument("--readme", required=True)
    ap.add_argument("--version", required=True)
    ap.add_argument("--output", required=True)
    ap.add_argument("--gzip")
    ap.add_argument("--pandoc", default="pandoc")
    ap.add_argument("--markdown", help="also write the combined markdown here")
    args = ap.parse_args()

    with open(args.source, encoding="utf-8") as f:
        source_text = f.read()
    try:
        with open(args.readme, encoding="utf-8") as f:
            readme_text = f.read()
    except FileNotFoundError:
        readme_text = None
    markdown = build_markdown(source_text, readme_text, args.version)
    if args.markdown:
        with open(args.markdown, "w", encoding="utf-8") as f:
            f.write(markdown)

    with tempfile.NamedTemporaryFile("w", suffix=".lua", encoding="utf-8") as lua:
        lua.write(TABLES_TO_LISTS)
        lua.flush()
        roff = subprocess.run(
            [args.pandoc, "--standalone", "--from", "markdown", "--to", "man", "--lua-filter", lua.name],
            input=markdown.encode("utf-8"), stdout=subprocess.PIPE, check=True).stdout
    with open(args.output, "wb") as f:
        f.write(roff)
    if args.gzip:
        # As gzip -9n: no file name, no time stamp, so the package is reproducible.
        with open(args.gzip, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw,
                                                         compresslevel=9, mtime=0) as gz:
            gz.write(roff)


if __name__ == "__main__":
    main()
