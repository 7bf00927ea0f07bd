#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""accepted_reports.py accepts a report only when its kind and the library of its reporting
frame are both named: the engine's own report passes, the same kind made in our code or another
kind in the engine's library fails the lane."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "accepted_reports.py")
SUPPRESSIONS = os.path.join(HERE, "webengine-asan.supp")

SANITIZER_FRAME = "    #0 0x7f39e1cba3c8 in operator delete(void*, unsigned long) ../../../../src/libsanitizer/asan/asan_new_delete.cpp:164"
ENGINE_FRAME = "    #{n} 0x7f39dc573e9a  (/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6+0x4173e9a)"
OUR_FRAME = "    #{n} 0x55d0c0ffee00 in quorin::PageMedia::~PageMedia() /srv/project/main/platform/qt/page_media.cpp:42"


def report(kind, *frames):
    lines = [f"==4242==ERROR: AddressSanitizer: {kind} on 0x606000000020 in thread T0:",
             SANITIZER_FRAME]
    lines += [frame.format(n=n) for n, frame in enumerate(frames, start=1)]
    return "\n".join(lines) + "\n"


class AcceptedReportsTest(unittest.TestCase):
    def check(self, *logs):
        with tempfile.TemporaryDirectory() as folder:
            for n, text in enumerate(logs):
                with open(os.path.join(folder, f"asan.{1000 + n}"), "w") as log:
                    log.write(text)
            return subprocess.run([sys.executable, CHECK, SUPPRESSIONS, folder],
                                  capture_output=True, text=True)

    def test_cases(self):
        cases = [
            ("no report at all", [], 0),
            ("the engine's own mismatch", [report("new-delete-type-mismatch", ENGINE_FRAME)], 0),
            ("the mismatch made in our code", [report("new-delete-type-mismatch", OUR_FRAME, ENGINE_FRAME)], 1),
            ("another kind in the engine", [report("alloc-dealloc-mismatch", ENGINE_FRAME)], 1),
            ("one bad among accepted ones",
             [report("new-delete-type-mismatch", ENGINE_FRAME),
              report("heap-use-after-free", OUR_FRAME)], 1),
        ]
        for name, logs, status in cases:
            with self.subTest(name):
                result = self.check(*logs)
                self.assertEqual(result.returncode, status, result.stdout + result.stderr)
                if status:
                    self.assertIn("REFUSED", result.stdout)


if __name__ == "__main__":
    unittest.main()
