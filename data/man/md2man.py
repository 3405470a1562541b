#!/usr/bin/env python3
"""Turns a manual page written in a small Markdown subset into man(7) troff, gzip-compressed.

The subset, one construct per line start:
  # name(section) -- one-line description     the title (first line only)
  ## HEADING / ### Subheading                  a section / a subsection
  | text                                       a line kept on its own line (synopsis)
  - text                                       a bulleted item
  term, then ":   text"                        a tagged paragraph (options, files)
  ```                                          a literal block, to the next ```
  a blank line                                 the end of a paragraph
Inside text: `code` and **strong** are bold, *word* is italic.
"""

import argparse
import gzip
import re
import sys

INLINE = re.compile(r"`([^`]+)`|\*\*([^*]+)\*\*|\*([^*\s][^*]*)\*")


def escape(text, code=False):
    """Escapes troff's backslash; in code, minus signs stay minus signs (for options)."""
    text = text.replace("\\", "\\e")
    if code:
        text = text.replace("-", "\\-")
    return text


def inline(text):
    out, pos = [], 0
    for match in INLINE.finditer(text):
        out.append(escape(text[pos:match.start()]))
        code, strong, emphasis = match.groups()
        if code is not None:
            out.append("\\fB" + escape(code, code=True) + "\\fR")
        elif strong is not None:
            out.append("\\fB" + escape(strong) + "\\fR")
        else:
            out.append("\\fI" + escape(emphasis) + "\\fR")
        pos = match.end()
    out.append(escape(text[pos:]))
    line = "".join(out)
    # A line that starts with a dot or an apostrophe would be read as a request.
    return "\\&" + line if line[:1] in (".", "'") else line


class Converter:
    def __init__(self, source, date, version):
        self.lines = source.splitlines()
        self.date = date
        self.version = version
        self.out = []
        self.paragraph = []

    def fail(self, number, message):
        sys.exit(f"md2man: line {number}: {message}")

    def flush(self, request=".PP"):
        if self.paragraph:
            self.out.append(request)
            self.out.extend(inline(line) for line in self.paragraph)
            self.paragraph = []

    def title(self):
        match = re.fullmatch(r"# ([\w.-]+)\((\d)\) -- (.+)", self.lines[0] if self.lines else "")
        if not match:
            self.fail(1, 'the first line must be "# name(section) -- description"')
        name, section, description = match.groups()
        self.out.append(f'.TH "{name.upper()}" "{section}" "{self.date}" "Quillmark {self.version}" "User Commands"')
        self.out.append(".SH NAME")
        self.out.append(escape(name, code=True) + " \\- " + escape(description))

    def convert(self):
        self.title()
        i = 1
        while i < len(self.lines):
            i = self.step(i)
        self.flush()
        return "\n".join(self.out) + "\n"

    def step(self, i):
        line = self.lines[i]
        if line.startswith("```"):
            return self.literal(i)
        if line.startswith("## ") or line.startswith("### "):
            self.flush()
            level, text = line.split(" ", 1)
            self.out.append((".SH " if level == "##" else ".SS ") + '"' + text.strip() + '"')
        elif line.startswith("| "):
            self.flush()
            self.out.append(inline(line[2:]))
            self.out.append(".br")
        elif line.startswith("- "):
            self.flush()
            self.paragraph = [line[2:]]
            self.flush(".IP \\(bu 2")
        elif i + 1 < len(self.lines) and self.lines[i + 1].startswith(":   "):
            self.flush()
            self.out.append(".TP")
            self.out.append(inline(line))
            self.paragraph = [self.lines[i + 1][4:]]
            i += 2
            while i < len(self.lines) and self.lines[i].startswith("    "):
                self.paragraph.append(self.lines[i][4:])
                i += 1
            self.out.extend(inline(text) for text in self.paragraph)
            self.paragraph = []
            return i
        elif not line.strip():
            self.flush()
        else:
            self.paragraph.append(line.strip())
        return i + 1

    def literal(self, i):
        self.flush()
        end = i + 1
        while end < len(self.lines) and not self.lines[end].startswith("```"):
            end += 1
        if end == len(self.lines):
            self.fail(i + 1, "a literal block that is never closed")
        self.out.extend([".PP", ".RS 4", ".nf"])
        self.out.extend(("\\&" + escape(text, code=True)) for text in self.lines[i + 1:end])
        self.out.extend([".fi", ".RE"])
        return end + 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source")
    parser.add_argument("target", help="the manual page, gzip-compressed")
    parser.add_argument("--date", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    with open(args.source, encoding="utf-8") as source:
        page = Converter(source.read(), args.date, args.version).convert()
    # mtime 0 and no file name in the header: the same source gives the same bytes.
    with open(args.target, "wb") as target:
        with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=target, mtime=0) as packed:
            packed.write(page.encode("utf-8"))


if __name__ == "__main__":
    main()
