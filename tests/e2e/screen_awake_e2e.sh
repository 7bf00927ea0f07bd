#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program keeps the screen awake while its live channel plays: on a private session
# bus with a stand-in for the desktop's screen saver (or GNOME's session manager), the live
# page starts by itself and the engine calls Inhibit, naming the program quorin-tv (not the
# path it was started by).
#   screen_awake_e2e.sh SERVICE PORTAL SITE PORT STAND_IN
# SERVICE is freedesktop or gnome.
set -uo pipefail

service=$1 portal_bin=$2 site_bin=$3 port=$4 stand_in=$5
source "$(dirname "$0")/own_session.sh"
# On failure, the calls the stand-in was sent, and its own errors.
fail_logs+=(stand-in "$work/stand-in.log")

[[ -n "${DISPLAY:-}" ]] || fail "no display: run ctest under xvfb-run"

# A home, a runtime folder and a session bus of its own.
own_home
own_session_bus

/usr/bin/python3 "$stand_in" "$service" >"$work/stand-in.log" 2>&1 &
started+=($!)
wait_for_line "$work/stand-in.log" 10 '^ready' || fail "the stand-in did not take its name"

start_site

"$portal_bin" >"$work/portal.log" 2>&1 &
portal=$!
started+=("$portal")
wait_for_line "$work/stand-in.log" 40 '^Inhibit ' || fail "no Inhibit within 40 s of start"
line=$(grep -m 1 '^Inhibit ' "$work/stand-in.log")
echo "stand-in saw: $line"
# "Inhibit COOKIE APPLICATION REASON": the program by its name, however it was started.
[[ $(cut -d' ' -f3 <<<"$line") == "$QUORIN_APP_ID" ]] || fail "Inhibit names the program otherwise: $line"
kill -0 "$portal" 2>/dev/null || fail "the portal ended"
echo "PASS"
