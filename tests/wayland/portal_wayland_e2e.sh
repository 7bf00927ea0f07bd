#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program as a Wayland client, end to end (run it through under_weston.sh): it shows
# its window on the compositor's output, at the output's scale, and loads its pages and the
# site's texts and counts from the stand-in on the test port, and plays the live channel.
#   portal_wayland_e2e.sh PORTAL SITE PORT
# What the program says to the compositor is read from libwayland's own protocol log
# (WAYLAND_DEBUG=client): the toplevel, its title and application id, the buffers committed
# to its surface and the output the compositor put it on. Whether the channel plays is asked of
# the live page's video over the engine's DevTools port.
set -uo pipefail
portal_bin=$1 site_bin=$2 port=$3
bench=$(cd "$(dirname "$0")/../../bench" && pwd)
scale=${QUORIN_TEST_OUTPUT_SCALE:-1}
# The work folder, clean-up, fail() and the site stand-in; not own_home(): HOME and
# XDG_RUNTIME_DIR are under_weston.sh's, and the compositor's socket is in the latter.
source "$(dirname "$0")/../e2e/own_session.sh"
# libwayland's protocol log goes to the portal's output too, and would be all fail() shows.
portal_log_omit='^\[' portal_log_omit_name="protocol lines"
[[ -n ${WAYLAND_DISPLAY:-} && ${QT_QPA_PLATFORM:-} == wayland ]] ||
    fail "no Wayland compositor: run this through under_weston.sh"

start_site

debug_port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:$debug_port WAYLAND_DEBUG=client "$portal_bin" >"$work/portal.log" 2>&1 &
portal=$!
started+=("$portal")

# The main window, as the compositor sees it: a toplevel titled and named as the program, a
# buffer of the window's size in device pixels (698 x 498 logical) committed to its surface
# at the output's scale, and the surface entered on the output. Waits up to 30 s.
shown() {
    /usr/bin/python3 - "$work/portal.log" "$scale" <<'PY'
import os, re, sys
log, scale = open(sys.argv[1], encoding="utf-8", errors="replace").read(), int(sys.argv[2])
# libwayland writes an object as interface@id up to 1.22 (Debian 12) and interface#id from 1.23
# (Debian 13): read both as the first.
log = re.sub(r"\b([a-z][a-z0-9_]*)#(\d+)", r"\1@\2", log)
surface_of = dict(re.findall(r"get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\)", log))
toplevel_surface = {t: surface_of.get(x) for x, t in re.findall(r"xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)", log)}
titled = [t for t, title in re.findall(r"xdg_toplevel@(\d+)\.set_title\(\"([^\"]*)\"\)", log) if title == os.environ["QUORIN_PRODUCT_TITLE"]]
if not titled:
    sys.exit("no toplevel titled " + os.environ["QUORIN_PRODUCT_TITLE"])
surface = toplevel_surface.get(titled[-1])
app_id = os.environ["QUORIN_APP_ID"]
if not re.search(r"xdg_toplevel@%s\.set_app_id\(\"%s\"\)" % (titled[-1], re.escape(app_id)), log):
    sys.exit("the toplevel has not the application id " + app_id)
sizes = {b: (int(w), int(h)) for b, w, h in re.findall(r"create_buffer\(new id wl_buffer@(\d+), \d+, (\d+), (\d+),", log)}
committed = set()
attached = None
for kind, what in re.findall(r"wl_surface@%s\.(attach|commit)\(([^)]*)\)" % surface, log):
    if kind == "attach":
        m = re.match(r"wl_buffer@(\d+)", what)
        attached = m.group(1) if m else None
    elif attached:
        committed.add(sizes.get(attached))
want = (698 * scale, 498 * scale)
if want not in committed:
    sys.exit("no %dx%d buffer committed to the window's surface (committed: %s)" % (want + (sorted(x for x in committed if x),)))
scales = re.findall(r"wl_surface@%s\.set_buffer_scale\((\d+)\)" % surface, log)
if scale != 1 and (not scales or int(scales[-1]) != scale):
    sys.exit("the surface's buffer scale is %s, the output's %d" % (scales[-1:] or "never set", scale))
if not re.search(r"wl_surface@%s\.enter\(wl_output@\d+\)" % surface, log):
    sys.exit("the compositor never put the window on its output")
PY
}
# Runs CHECK until it succeeds while the portal lives, at most SECONDS; what CHECK printed last
# is left in $why.   settle SECONDS WHAT-IF-NOT CHECK
settle() {
    local seconds=$1 failure=$2 deadline=$((SECONDS + $1))
    until why=$("$3" 2>&1); do
        kill -0 "$portal" 2>/dev/null || fail "the portal ended: $why"
        ((SECONDS < deadline)) || fail "$failure within $seconds s: $why"
        sleep 0.5
    done
}
settle 30 "no window" shown
echo "window shown: a ${scale}x toplevel of $((698 * scale))x$((498 * scale)) device pixels on the output"

# Every page of the five tabs, and the title, notice and count files the portal reads itself.
wanted=("/LIve.Asp" "/?%BD%DA%C4%BF%D4%A4%B8%E6" "/gg02.htm" "/gg.htm" "/lx.htm" "/bt.txt" "/go.txt"
    "/count/count.asp?id=1" "/count/count.asp?id=2" "/count/count.asp?id=3")
deadline=$((SECONDS + 30))
for target in "${wanted[@]}"; do
    until cut -f1 "$work/site.log" | grep -qxF "GET $target"; do
        kill -0 "$portal" 2>/dev/null || fail "the portal ended before it asked for $target"
        ((SECONDS < deadline)) || fail "the portal did not ask for $target within 30 s"
        sleep 0.2
    done
done
echo "pages and texts requested: ${wanted[*]}"

# The live page's video: playing, not paused, and decoding new frames over 3 s (a poster frame
# or a stalled stream decodes none). Waits up to 40 s for the channel to start.
playing() {
    /usr/bin/python3 - "$bench" "$debug_port" <<'PY'
import sys, time
sys.path.insert(0, sys.argv[1])
import cdp
try:
    live = [t for t in cdp.page_targets(int(sys.argv[2])) if t.get("url", "").endswith("/LIve.Asp")]
except OSError as error:
    sys.exit("the engine's DevTools port does not answer: %s" % error)
if not live:
    sys.exit("no live page among the engine's pages")
session = cdp.Session(live[0]["webSocketDebuggerUrl"])
probe = ("(() => { const v = document.querySelector('video'); if (!v) return null;"
         " const q = v.getVideoPlaybackQuality();"
         " return {paused: v.paused, decoded: q.totalVideoFrames, dropped: q.droppedVideoFrames,"
         " time: v.currentTime}; })()")
before = session.evaluate(probe)
if before is None:
    sys.exit("the live page has no video")
time.sleep(3)
after = session.evaluate(probe)
session.close()
if after["paused"] or after["decoded"] <= before["decoded"] or after["time"] <= before["time"]:
    sys.exit("the channel does not play: %s, 3 s later %s" % (before, after))
print("channel playing: %d frames decoded in 3 s (%d in all, %d dropped), at %.1f s"
      % (after["decoded"] - before["decoded"], after["decoded"], after["dropped"], after["time"]))
PY
}
settle 40 "the live channel did not play" playing
echo "$why"
kill -0 "$portal" 2>/dev/null || fail "the portal ended"
echo "PASS"
