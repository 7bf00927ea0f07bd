#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""How often an X window's picture changes: the X server's damage reports on it, each cleared as
it comes, so each report is one update of the window (a frame a program put on it). The same
count for any program on the display, whatever draws it (Qt's widgets, a browser).
  window_frames.py WINDOW SECONDS   prints window_frames=N, updates a second over SECONDS
Only libX11 and libXdamage, through ctypes."""

import ctypes
import select
import sys
import time

_X_DAMAGE_REPORT_NON_EMPTY = 3  # one report each time the damage goes from none to some


def _libraries():
    x11 = ctypes.CDLL("libX11.so.6")
    damage = ctypes.CDLL("libXdamage.so.1")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                             ctypes.POINTER(ctypes.c_int)]
    damage.XDamageCreate.restype = ctypes.c_ulong
    damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
    damage.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                       ctypes.c_ulong]
    damage.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    return x11, damage


def window_frames(window, seconds):
    """Updates a second of X window `window` (an id) over `seconds`."""
    x11, xdamage = _libraries()
    display = x11.XOpenDisplay(None)
    if not display:
        raise OSError("no X display")
    try:
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not xdamage.XDamageQueryExtension(display, ctypes.byref(event_base),
                                             ctypes.byref(error_base)):
            raise OSError("the X server has no DAMAGE extension")
        damage = xdamage.XDamageCreate(display, window, _X_DAMAGE_REPORT_NON_EMPTY)
        x11.XFlush(display)
        event = ctypes.create_string_buffer(192)  # an XEvent: 24 longs
        fd = x11.XConnectionNumber(display)
        # What the window had before the count starts is not counted.
        while x11.XPending(display):
            x11.XNextEvent(display, event)
        xdamage.XDamageSubtract(display, damage, 0, 0)
        x11.XFlush(display)
        count = 0
        start = time.monotonic()
        end = start + seconds
        while (left := end - time.monotonic()) > 0:
            select.select([fd], [], [], left)
            while x11.XPending(display):
                x11.XNextEvent(display, event)
                if ctypes.c_int.from_buffer(event).value == event_base.value:  # XDamageNotify
                    count += 1
                    xdamage.XDamageSubtract(display, damage, 0, 0)
            x11.XFlush(display)
        took = time.monotonic() - start
        xdamage.XDamageDestroy(display, damage)
        return count / took
    finally:
        x11.XCloseDisplay(display)


if __name__ == "__main__":
    print(f"window_frames={window_frames(int(sys.argv[1], 0), float(sys.argv[2])):.1f}")
