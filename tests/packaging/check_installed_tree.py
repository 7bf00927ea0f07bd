#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Checks an installed tree (an extracted package) against the program's icon and itself.

    check_installed_tree.py <root> <icon.ico> <desktop file name> <version>

- every size the multi-size .ico holds, and 256 px for screens of density 2, is installed as a
  hicolor PNG of the desktop entry's Icon, and every installed PNG is as large as the folder it
  lies in says; the scalable size is an SVG drawing;
- the desktop entry starts a program that is installed, names the window class the program
  sets, and speaks Chinese too;
- the metainfo launches that desktop entry, provides that program and lists this version as
  its newest release.
"""

import configparser
import glob
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

problems = []


def problem(text):
    problems.append(text)


def ico_sizes(path):
    """Square sizes held by a Windows .ico (ICONDIR + 16-byte ICONDIRENTRYs)."""
    with open(path, "rb") as f:
        data = f.read()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1 or count == 0:
        raise SystemExit("%s is not an icon file" % path)
    sizes = set()
    for i in range(count):
        w, h = struct.unpack_from("<BB", data, 6 + 16 * i)
        w, h = w or 256, h or 256
        if w == h:
            sizes.add(w)
    return sizes


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def main():
    root, ico, desktop_name, version = sys.argv[1:5]
    bindir = os.path.join(root, "usr", "bin")
    hicolor = os.path.join(root, "usr", "share", "icons", "hicolor")

    # ---- desktop entry
    desktop_path = os.path.join(root, "usr", "share", "applications", desktop_name + ".desktop")
    entry = {}
    if os.path.isfile(desktop_path):
        parser = configparser.RawConfigParser(strict=True, interpolation=None)
        parser.optionxform = str  # keys are case-sensitive
        parser.read(desktop_path, encoding="utf-8")
        entry = dict(parser["Desktop Entry"]) if parser.has_section("Desktop Entry") else {}
        if not entry:
            problem("%s has no [Desktop Entry] group" % desktop_path)
    else:
        problem("no desktop entry %s" % desktop_path)

    if entry:
        program = entry.get("Exec", "").split(" ")[0]
        if not program or "/" in program or not os.access(os.path.join(bindir, program), os.X_OK):
            problem("Exec=%s: no such program in /usr/bin" % entry.get("Exec"))
        if entry.get("StartupWMClass") != desktop_name:
            problem("StartupWMClass=%s, but the program's windows are of class %s"
                    % (entry.get("StartupWMClass"), desktop_name))
        for key in ("Name[zh_CN]", "Comment", "Comment[zh_CN]"):
            if not entry.get(key):
                problem("desktop entry lacks %s" % key)
        if not re.search(r"[\u4e00-\u9fff]", entry.get("Comment[zh_CN]", "")):
            problem("Comment[zh_CN] has no Chinese text")

    # ---- icons: each size of the .ico, under the name the desktop entry asks for
    icon = entry.get("Icon", "quorin-tv")
    for n in sorted(ico_sizes(ico) | {256}):
        path = os.path.join(hicolor, "%dx%d" % (n, n), "apps", icon + ".png")
        if not os.path.isfile(path):
            problem("%dx%d is wanted, but %s is not installed" % (n, n, os.path.relpath(path, root)))
    scalable = os.path.join(hicolor, "scalable", "apps", icon + ".svg")
    try:
        if ET.parse(scalable).getroot().tag != "{http://www.w3.org/2000/svg}svg":
            problem("%s is not an SVG drawing" % os.path.relpath(scalable, root))
    except (OSError, ET.ParseError) as e:
        problem("the scalable icon: %s" % e)
    installed = glob.glob(os.path.join(hicolor, "*", "apps", "*.png"))
    if not installed:
        problem("no hicolor PNG icons installed")
    for path in installed:
        folder = os.path.basename(os.path.dirname(os.path.dirname(path)))
        m = re.fullmatch(r"(\d+)x(\d+)", folder)
        size = png_size(path)
        rel = os.path.relpath(path, root)
        if size is None:
            problem("%s is not a PNG file" % rel)
        elif not m or (int(m.group(1)), int(m.group(2))) != size:
            problem("%s is %dx%d pixels" % (rel, size[0], size[1]))

    # ---- metainfo
    for path in glob.glob(os.path.join(root, "usr", "share", "metainfo", "*.metainfo.xml")):
        rel = os.path.relpath(path, root)
        component = ET.parse(path).getroot()
        cid = component.findtext("id")
        if os.path.basename(path) != "%s.metainfo.xml" % cid:
            problem("%s: file name does not match the component id %s" % (rel, cid))
        launchables = [l.text for l in component.findall("launchable[@type='desktop-id']")]
        if launchables != [desktop_name + ".desktop"]:
            problem("%s: launchable desktop-ids %s, the entry is %s.desktop" % (rel, launchables, desktop_name))
        for binary in component.findall("provides/binary"):
            if not os.access(os.path.join(bindir, binary.text), os.X_OK):
                problem("%s: provides binary %s, which is not installed" % (rel, binary.text))
        releases = component.findall("releases/release")
        if not releases or releases[0].get("version") != version:
            problem("%s: newest release is %s, the package is %s"
                    % (rel, releases[0].get("version") if releases else None, version))

    for text in problems:
        print("FAIL: " + text, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
