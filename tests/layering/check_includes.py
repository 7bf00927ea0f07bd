#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The rings of the code include one way only (README, Architecture): each folder's own
headers may include what the table below lets it, nothing else of the program's. Prints each
include that breaks the rule; exits 1 when there is one."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")

# folder: the program's folders (or single headers) its files may include, besides its own.
ALLOWED = {
    # The core: no Qt, no curl; it sees the platform through UiHost alone.
    "app": ["app/", "portal/", "dialogs/", "platform/ui_host.h"],
    "portal": ["app/", "portal/", "dialogs/", "platform/ui_host.h"],
    "dialogs": ["app/", "portal/", "dialogs/", "platform/ui_host.h"],
    "platform/http": ["app/", "platform/http/"],
    "platform/process": ["app/", "platform/process/"],
    # The widget host asks the web behaviour for pages through platform/qt/web_pages.h only.
    "platform/qt": ["app/", "platform/ui_host.h", "platform/http/", "platform/process/",
                    "platform/qt/"],
    "platform/web": ["app/", "platform/qt/", "platform/web/"],
    # The desktop sees the web pages as the heard page's media, nothing more.
    "platform/desktop": ["app/", "platform/qt/", "platform/desktop/",
                         "platform/web/heard_media.h", "platform/web/page_media_state.h"],
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
OURS = ("app/", "portal/", "dialogs/", "platform/")

broken = []
for folder, allowed in ALLOWED.items():
    for path in sorted((root / folder).rglob("*")):
        if path.suffix not in (".h", ".cpp", ".in"):
            continue
        inner = path.relative_to(root).as_posix()
        if any(inner.startswith(f + "/") for f in ALLOWED if f != folder and f.startswith(folder + "/")):
            continue  # a folder of its own in the table
        for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if included.startswith(OURS) and not included.startswith(tuple(allowed)):
                broken.append(f"{inner}: includes {included}")
for line in broken:
    print(line)
print(f"{len(broken)} include(s) against the rings")
sys.exit(1 if broken else 0)
