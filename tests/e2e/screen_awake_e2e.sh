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
work=$(mktemp -d)
started=()
cleanup() {
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${started[@]}"; do wait "$pid" 2>/dev/null; done
    [[ -f "$work/bus.pid" ]] && kill "$(cat "$work/bus.pid")" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- stand-in"; cat "$work/stand-in.log" 2>/dev/null
    echo "--- portal output"; tail -n 30 "$work/portal.log" 2>/dev/null
    exit 1
}
# Waits up to $2 seconds for a line of file $1 matching $3.
wait_for_line() {
    local deadline=$(( $(date +%s) + $2 ))
    while (( $(date +%s) < deadline )); do
        grep -q "$3" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

[[ -n "${DISPLAY:-}" ]] || fail "no display: run ctest under xvfb-run"

# A home, a runtime folder and a session bus of its own.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus.address" 4>"$work/bus.pid" ||
    fail "no dbus-daemon"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus.address")
export DBUS_SESSION_BUS_ADDRESS

/usr/bin/python3 "$stand_in" "$service" >"$work/stand-in.log" 2>&1 &
started+=($!)
wait_for_line "$work/stand-in.log" 10 '^ready' || fail "the stand-in did not take its name"

"$site_bin" --port "$port" >"$work/site.out" 2>"$work/site.log" &
started+=($!)
wait_for_line "$work/site.out" 10 serving || fail "the site stand-in did not start (port $port taken?)"

"$portal_bin" >"$work/portal.log" 2>&1 &
portal=$!
started+=("$portal")
wait_for_line "$work/stand-in.log" 40 '^Inhibit ' || fail "no Inhibit within 40 s of start"
line=$(grep -m 1 '^Inhibit ' "$work/stand-in.log")
echo "stand-in saw: $line"
# "Inhibit COOKIE APPLICATION REASON": the program by its name, however it was started.
[[ $(cut -d' ' -f3 <<<"$line") == quorin-tv ]] || fail "Inhibit names the program otherwise: $line"
kill -0 "$portal" 2>/dev/null || fail "the portal ended"
echo "PASS"
