#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# A stand-in for the desktop service that keeps the screen awake, on the session bus the
# environment names. Usage: stand_in_inhibitor.py freedesktop|gnome
# Prints "ready" once it owns the service's name, then one line per call, flushed:
#   Inhibit <cookie> <application> <reason>
#   UnInhibit <cookie>
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

cookies = iter(range(1, 1 << 31))


def report(*fields):
    print(" ".join(str(field) for field in fields), flush=True)


class FreedesktopScreenSaver(dbus.service.Object):
    NAME = "org.freedesktop.ScreenSaver"
    PATHS = ("/org/freedesktop/ScreenSaver", "/ScreenSaver")

    @dbus.service.method("org.freedesktop.ScreenSaver", in_signature="ss", out_signature="u")
    def Inhibit(self, application, reason):
        cookie = next(cookies)
        report("Inhibit", cookie, application, reason)
        return cookie

    @dbus.service.method("org.freedesktop.ScreenSaver", in_signature="u")
    def UnInhibit(self, cookie):
        report("UnInhibit", cookie)


class GnomeSessionManager(dbus.service.Object):
    NAME = "org.gnome.SessionManager"
    PATHS = ("/org/gnome/SessionManager",)

    @dbus.service.method("org.gnome.SessionManager", in_signature="susu", out_signature="u")
    def Inhibit(self, application, toplevel_xid, reason, flags):
        cookie = next(cookies)
        report("Inhibit", cookie, application, reason)
        return cookie

    @dbus.service.method("org.gnome.SessionManager", in_signature="u")
    def Uninhibit(self, cookie):
        report("UnInhibit", cookie)


def main():
    kind = {"freedesktop": FreedesktopScreenSaver, "gnome": GnomeSessionManager}[sys.argv[1]]
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    objects = [kind(bus, path) for path in kind.PATHS]
    name = dbus.service.BusName(kind.NAME, bus, do_not_queue=True)
    report("ready")
    GLib.MainLoop().run()
    del objects, name


if __name__ == "__main__":
    main()
