#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks the AddressSanitizer reports that processes wrote to files (log_path) against a
suppression file of accepted reports: a line names a report's kind and the library of the frame
that made it (the first frame after the sanitizer's own). Prints how many reports of each
accepted kind were seen, and every report that no line accepts, in full; exits 1 if there is
one.

    accepted_reports.py SUPPRESSIONS REPORT-FOLDER
"""
import os
import re
import sys

REPORT_START = re.compile(r"^==\d+==ERROR: AddressSanitizer: (\S+)")
FRAME = re.compile(r"^\s*#(\d+) 0x[0-9a-f]+")
# "(/lib/x86_64-linux-gnu/libX.so.6+0x4173e9a)" at the end of a frame that has no source line.
MODULE = re.compile(r"\(([^()\s]+)\+0x[0-9a-f]+\)\s*$")
# The sanitizer's own frames: its interceptors and allocator.
SANITIZER_FRAME = re.compile(r"libsanitizer/|compiler-rt/|/libasan\.so|/libclang_rt\.asan")


def read_accepted(path):
    accepted = []
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split()
            if len(fields) != 2:
                sys.exit(f"{path}: a line is a kind and a library: {line!r}")
            accepted.append(tuple(fields))
    return accepted


def reports_in(text):
    """Each report of a log: (kind, its lines)."""
    reports, current = [], None
    for line in text.splitlines():
        start = REPORT_START.match(line)
        if start:
            current = (start.group(1), [line])
            reports.append(current)
        elif current is not None:
            current[1].append(line)
    return reports


def reporting_library(lines):
    """The library of the first frame after the sanitizer's own; None if that frame is in code
    with source lines (ours) or there is no such frame."""
    for line in lines:
        if not FRAME.match(line) or SANITIZER_FRAME.search(line):
            continue
        module = MODULE.search(line)
        return os.path.basename(module.group(1)) if module else None
    return None


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    accepted = read_accepted(sys.argv[1])
    folder = sys.argv[2]
    seen, refused = {}, []
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as log:
            for kind, lines in reports_in(log.read()):
                library = reporting_library(lines)
                if (kind, library) in accepted:
                    seen[(kind, library)] = seen.get((kind, library), 0) + 1
                else:
                    refused.append((name, kind, library, lines))
    for (kind, library), count in sorted(seen.items()):
        print(f"accepted: {count} x {kind} in {library}")
    for name, kind, library, lines in refused:
        print(f"REFUSED: {kind} made in {library or 'code of ours or unknown'} ({name}):")
        print("\n".join(lines[:40]))
    if refused:
        print(f"{len(refused)} report(s) not accepted by {sys.argv[1]}")
        return 1
    print(f"sanitizer reports: {sum(seen.values())}, every one accepted")
    return 0


if __name__ == "__main__":
    sys.exit(main())
