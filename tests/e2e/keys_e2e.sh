#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The portal's keys, end to end: the real program on the display, the site stand-in on the
# test port, the keyboard driven with xdotool. The program gets a home and a runtime folder of
# its own.
#   keys_e2e.sh PORTAL SITE PORT
# F5 in the live page makes the site see it requested again; after Ctrl+Tab on the title
# strip, F5 asks for the programme guide again, the second page, which is then the one in view.
set -uo pipefail

portal_bin=$1 site_bin=$2 port=$3
work=$(mktemp -d)
started=()
cleanup() {
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${started[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- portal output"; tail -n 30 "$work/portal.log" 2>/dev/null
    echo "--- site requests"; tail -n 30 "$work/site.log" 2>/dev/null
    exit 1
}

[[ -n "${DISPLAY:-}" ]] || fail "no display: run ctest under xvfb-run"
command -v xdotool >/dev/null || fail "xdotool is not installed"

live='^GET /LIve.Asp'
guide='^GET /?%BD%DA%C4%BF%D4%A4%B8%E6'
# How many requests the site has seen whose line matches the pattern.
requests() { grep -c -- "$1" "$work/site.log" 2>/dev/null; }
# Waits up to $2 seconds until more than $3 requests match $1.
more_requests() {
    local deadline=$(( $(date +%s) + $2 ))
    while (( $(date +%s) < deadline )); do
        (( $(requests "$1") > $3 )) && return 0
        sleep 0.1
    done
    return 1
}

"$site_bin" --port "$port" >"$work/site.out" 2>"$work/site.log" &
started+=("$!")
for _ in $(seq 100); do
    grep -q serving "$work/site.out" 2>/dev/null && break
    sleep 0.1
done
grep -q serving "$work/site.out" || fail "the site stand-in did not start within 10 s"

mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" "$portal_bin" >"$work/portal.log" 2>&1 &
portal=$!
started+=("$portal")
main=""
deadline=$(( $(date +%s) + 30 ))
while [[ -z "$main" ]] && (( $(date +%s) < deadline )); do
    main=$(xdotool search --all --onlyvisible --pid "$portal" --name '^Quorin网络电视4$' 2>/dev/null | head -n 1)
    kill -0 "$portal" 2>/dev/null || fail "the portal ended"
    sleep 0.1
done
[[ -n "$main" ]] || fail "no portal window within 30 s"
more_requests "$live" 30 0 || fail "the live page was never requested"
more_requests "$guide" 30 0 || fail "the programme guide was never requested"
sleep 2  # the pages finish loading; a key now is a person's, not the start's

# A click in the live page, below its channel list, where nothing is to be clicked: the
# pointer and the focus in the page, as a person watching.
xdotool windowactivate --sync "$main" 2>/dev/null
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --sync $(( X + 600 )) $(( Y + 455 )) click 1
sleep 0.5

before=$(requests "$live")
guide_before=$(requests "$guide")
xdotool key F5
more_requests "$live" 15 "$before" || fail "F5 in the page: the live page was not requested again"

# Then on the title strip, between the title and the buttons: the window's own surface.
sleep 1
xdotool mousemove --sync $(( X + 440 )) $(( Y + 10 )) click 1
sleep 0.5
before=$(requests "$live")
xdotool key ctrl+Tab
sleep 1
xdotool key F5
more_requests "$guide" 15 "$guide_before" ||
    fail "Ctrl+Tab then F5: the programme guide was not requested again"
(( $(requests "$live") == before )) || fail "Ctrl+Tab then F5 reloaded the live page"
kill -0 "$portal" 2>/dev/null || fail "the portal ended"
echo "PASS"
