#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Checks the package's copyright file against the copyright format Debian reads by machine
(https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/) and against the sources.

    check_copyright.py <copyright file> <source folder>

- its first paragraph names the format; every other paragraph is a Files paragraph (Files,
  Copyright, License) or a stand-alone License paragraph (License and its text);
- the first Files paragraph is "*", every other pattern matches a file of the sources, and every
  licence a Files paragraph names without text has a stand-alone paragraph with its text;
- a licence text pointing into /usr/share/common-licenses points at a file there;
- the whole tree's licence is the one in LICENSE: the same holder and year, and word for word
  the same text, and each source file's SPDX identifier is the licence its paragraph gives.
"""

import fnmatch
import os
import re
import subprocess
import sys

FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
FIELD = re.compile(r"([A-Za-z][A-Za-z0-9-]*):[ \t]*(.*)")

problems = []


def problem(text):
    problems.append(text)


def paragraphs(text):
    """The file's paragraphs, each a list of (field, first line, continuation lines)."""
    result = []
    current = []
    for number, line in enumerate(text.split("\n"), 1):
        if not line.strip():
            if current:
                result.append(current)
            current = []
        elif line[0] in " \t":
            if not current:
                problem("line %d: a continuation line with no field above it" % number)
                continue
            current[-1][2].append(line[1:])
        else:
            m = FIELD.fullmatch(line)
            if not m:
                problem("line %d is neither a field nor a continuation: %r" % (number, line))
                continue
            current.append((m.group(1), m.group(2).strip(), []))
    if current:
        result.append(current)
    return result


def fields(paragraph):
    result = {}
    for name, first, rest in paragraph:
        if name in result:
            problem("field %s twice in one paragraph" % name)
        result[name] = (first, rest)
    return result


def body_text(lines):
    """A field's continuation lines as text: "." is an empty line."""
    return "\n".join("" if line.strip() == "." else line for line in lines).strip("\n")


def words(text):
    return text.split()


def main():
    copyright_path, source = sys.argv[1:3]
    with open(copyright_path, encoding="utf-8") as f:
        text = f.read()
    found = paragraphs(text)
    if not found:
        problem("the file is empty")
        return report()

    declared = fields(found[0]).get("Format", ("",))[0]
    if declared != FORMAT:
        problem("the first paragraph's Format is %r, not %s" % (declared, FORMAT))

    files_paragraphs = []
    license_texts = {}
    for paragraph in found[1:]:
        f = fields(paragraph)
        if "Files" in f:
            for name in ("Copyright", "License"):
                if name not in f or not (f[name][0] or f[name][1]):
                    problem("Files: %s has no %s" % (f["Files"][0], name))
            files_paragraphs.append(f)
        elif "License" in f:
            short, rest = f["License"]
            if not body_text(rest):
                problem("the stand-alone License: %s paragraph has no text" % short)
            license_texts[short] = body_text(rest)
        else:
            names = [name for name, _, _ in paragraph]
            problem("a paragraph that is neither Files nor License: %s" % names)

    if not files_paragraphs or files_paragraphs[0]["Files"][0] != "*":
        problem("the first Files paragraph is not 'Files: *'")

    # Every file of the sources, as the format's patterns see them.
    listed = subprocess.run(
        ["git", "-C", source, "ls-files", "--cached", "--others", "--exclude-standard"],
        capture_output=True, text=True)
    source_files = listed.stdout.split() if listed.returncode == 0 else []
    if not source_files:
        for folder, dirs, names in os.walk(source):
            dirs[:] = [d for d in dirs if d not in (".git", "build", "out")]
            source_files += [os.path.relpath(os.path.join(folder, n), source) for n in names]

    licence_of = {}  # the last matching paragraph wins, as the format says
    for f in files_paragraphs:
        short = f.get("License", ("",))[0]
        if short and not body_text(f["License"][1]) and short not in license_texts:
            problem("License: %s is named but its text is nowhere in the file" % short)
        for pattern in f["Files"][0].split() + [w for line in f["Files"][1] for w in line.split()]:
            matched = [p for p in source_files if fnmatch.fnmatchcase(p, pattern)]
            if not matched:
                problem("Files: %s matches no file of the sources" % pattern)
            for p in matched:
                licence_of[p] = short

    for short, body in license_texts.items():
        for ref in re.findall(r"/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+-]", body):
            if not os.path.isfile(ref):
                problem("License: %s points at %s, which this system does not have" % (short, ref))

    # Each file that names its licence carries the one its paragraph gives.
    for p, short in sorted(licence_of.items()):
        try:
            with open(os.path.join(source, p), encoding="utf-8", errors="replace") as f:
                head = f.read(4096)
        except OSError:
            continue
        m = re.search(r"SPDX-License-Identifier:\s*([A-Za-z0-9.+-]+)", head)
        if m and m.group(1) != short:
            problem("%s is %s, the copyright file says %s" % (p, m.group(1), short))

    # The tree's licence: LICENSE's holder and text.
    with open(os.path.join(source, "LICENSE"), encoding="utf-8") as f:
        licence = f.read()
    m = re.search(r"^Copyright \(c\) (.+)$", licence, re.M)
    if not m:
        problem("LICENSE has no 'Copyright (c) YEAR HOLDER' line")
    elif files_paragraphs:
        tree = files_paragraphs[0]
        holders = [tree["Copyright"][0]] + tree["Copyright"][1] if "Copyright" in tree else []
        if m.group(1).strip() not in [h.strip() for h in holders]:
            problem("Files: * gives Copyright %s, LICENSE says %s" % (holders, m.group(1)))
        terms = licence[m.end():]
        short = tree.get("License", ("",))[0]
        given = body_text(tree["License"][1]) if "License" in tree else ""
        given = given or license_texts.get(short, "")
        if words(given) != words(terms):
            problem("the text of License: %s differs from LICENSE's" % short)

    return report()


def report():
    for text in problems:
        print("FAIL: copyright file: " + text, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
