#!/usr/bin/env python3
"""Builds a man page from its markdown source (docs/marrowtab.1.md, docs/marrowtab-session.5.md)
with pandoc, and tidies pandoc's roff so that mandoc -Tlint and groff take it without a warning.

A page whose source has the readme:session-files markers gets the session-file reference of
README.md (between its session-files markers) put in there: the reference is written once, in
README.md. Without README.md the page keeps the short text between its own markers.

  make_manpage.py --source docs/marrowtab-session.5.md --readme README.md --version 0.1.0.1 \
      --changelog packaging/changelog --output build/marrowtab-session.5 \
      [--gzip build/marrowtab-session.5.gz] [--pandoc pandoc] [--markdown FILE]
"""
import argparse
import email.utils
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
LOCAL_LINK = re.compile(r"\[([^\]]+)\]\(#([^)\s]+)\)")
# Pandoc's fonts for code: C (pandoc 2) and V, a font it defines with groff's .ftr. Neither is a
# font of mandoc, and V exists only for groff; man pages set literal text in bold anyway.
CODE_FONTS = {"C": "B", "CB": "B", "CI": "BI", "CBI": "BI", "V": "B", "VB": "B", "VI": "BI", "VBI": "BI"}
CODE_FONT = re.compile(r"\\f\[(" + "|".join(sorted(CODE_FONTS, key=len, reverse=True)) + r")\]")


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
    # A link to a part of README.md the page does not hold would name nothing there.
    anchors = {anchor(text) for _, _, text in found}

    def outside(m):
        return m.group(0) if m.group(2) in anchors else m.group(1) + " in *README.md*"
    return [LOCAL_LINK.sub(outside, line) for line in section]


def anchor(heading):
    """The identifier pandoc and GitHub give a heading."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def changelog_date(changelog_text):
    """The date of the newest changelog entry, as YYYY-MM-DD (a date mandoc and groff both take)."""
    m = re.search(r"^ -- .*?>  (.+)$", changelog_text, re.M)
    if not m:
        sys.exit("make_manpage: no ' -- NAME <ADDRESS>  DATE' line in the changelog")
    return email.utils.parsedate_to_datetime(m.group(1).strip()).date().isoformat()


def build_markdown(source_text, readme_text, version, date=None):
    lines = source_text.splitlines()
    if lines and lines[0].startswith("% "):
        # Title block: "% MARROWTAB(1) Marrowtab VERSION | User Commands", authors, date.
        lines[0] = re.sub(r"(Marrowtab )\S+", lambda m: m.group(1) + version, lines[0], count=1)
        if date and len(lines) > 2 and lines[2].startswith("% "):
            lines[2] = "% " + date
    span = between(lines, PAGE_BEGIN, PAGE_END)
    if span is None:
        if any(line.strip() in (PAGE_BEGIN, PAGE_END) for line in lines):
            sys.exit(f"make_manpage: {PAGE_BEGIN} ... {PAGE_END} are not one pair in the man page source")
        return "\n".join(lines) + "\n"
    section = readme_section(readme_text.splitlines()) if readme_text is not None else None
    if section is None:
        section = lines[span[0] + 1:span[1]]
    return "\n".join(lines[:span[0]] + [""] + section + [""] + lines[span[1] + 1:]) + "\n"


def tidy_roff(roff):
    """Pandoc's man output without what mandoc -Tlint warns about: the groff-only definition of
    the V font, the code fonts, a paragraph macro right after a section heading (the heading
    starts a paragraph already)."""
    lines = roff.split("\n")
    out = []
    i = 0
    while i < len(lines):
        line = lines[i]
        # The ".ie ... .ftr V ... .el ... .\}" block that defines V, and its comment.
        if line.startswith(".\\\" Define V font") or line.startswith(".\\\" that render this"):
            i += 1
            continue
        if line.startswith(".ie \"\\f[CB]x\\f[]\"x\""):
            closed = 0
            while i < len(lines) and closed < 2:
                if lines[i] == ".\\}":
                    closed += 1
                i += 1
            continue
        # A code block: ".nf", "\f[C]", the lines, "\f[R]", ".fi"; no-fill mode is enough.
        if line in ("\\f[C]", "\\f[V]") and out and out[-1] == ".nf":
            i += 1
            continue
        if line == "\\f[R]" and i + 1 < len(lines) and lines[i + 1] == ".fi":
            i += 1
            continue
        if line in (".PP", ".LP", ".P") and out and re.match(r"\.S[HS]\b", out[-1]):
            i += 1
            continue
        out.append(CODE_FONT.sub(lambda m: "\\f[" + CODE_FONTS[m.group(1)] + "]", line))
        i += 1
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--source", required=True)
    ap.add_argument("--readme", required=True)
    ap.add_argument("--version", required=True)
    ap.add_argument("--changelog", help="the page's date is that of the changelog's newest entry")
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
    date = None
    if args.changelog:
        with open(args.changelog, encoding="utf-8") as f:
            date = changelog_date(f.read())
    markdown = build_markdown(source_text, readme_text, args.version, date)
    if args.markdown:
        with open(args.markdown, "w", encoding="utf-8") as f:
            f.write(markdown)

    with tempfile.NamedTemporaryFile("w", suffix=".lua", encoding="utf-8") as lua:
        lua.write(TABLES_TO_LISTS)
        lua.flush()
        roff = subprocess.run(
            [args.pandoc, "--standalone", "--from", "markdown", "--to", "man", "--lua-filter", lua.name],
            input=markdown.encode("utf-8"), stdout=subprocess.PIPE, check=True).stdout
    roff = tidy_roff(roff.decode("utf-8")).encode("utf-8")
    with open(args.output, "wb") as f:
        f.write(roff)
    if args.gzip:
        # As gzip -9n: no file name, no time stamp, so the package is reproducible.
        with open(args.gzip, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw,
                                                         compresslevel=9, mtime=0) as gz:
            gz.write(roff)


if __name__ == "__main__":
    main()
