#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The portal's keys, end to end: the real program on the display, the site stand-in on the
# test port, the keyboard driven with xdotool. The program gets a home and a runtime folder of
# its own.
#   keys_e2e.sh CASE PORTAL SITE PORT
# CASE is one of
#   reload-and-pages  F5 in the live page makes the site see it requested again; after Ctrl+Tab
#                     on the title strip, F5 asks for the programme guide again, the second
#                     page, which is then the one in view
#   zoom-not-kept     a page zoomed in with Ctrl++ is at 100 % again at the next start (same
#                     home); the page reports its width in CSS pixels to the site
set -uo pipefail

case_name=$1 portal_bin=$2 site_bin=$3 port=$4
source "$(dirname "$0")/own_session.sh"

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

# The announcements page (the fourth) is, in the zoom case, a page that tells the site its
# width in CSS pixels at load and at every change: zoomed in, it is narrower.
site_args=()
if [[ $case_name == zoom-not-kept ]]; then
    cat >"$work/width.htm" <<'HTML'
<!doctype html>
<body style="margin:0;background:#fff">width
<script>
function report() { new Image().src = '/width?w=' + innerWidth + '&t=' + Date.now(); }
addEventListener('resize', report);
report();
</script></body>
HTML
    site_args+=(--page "/gg.htm=$work/width.htm")
fi
start_site "${site_args[@]}"
own_home
portal="" main=""
# Starts the portal and waits for its window and its first two pages.
start_portal() {
    "$portal_bin" >>"$work/portal.log" 2>&1 &
    portal=$!
    started+=("$portal")
    main=""
    local deadline=$(( $(date +%s) + 30 ))
    while [[ -z "$main" ]] && (( $(date +%s) < deadline )); do
        main=$(xdotool search --all --onlyvisible --pid "$portal" --name "^$QUORIN_PRODUCT_TITLE\$" 2>/dev/null | head -n 1)
        kill -0 "$portal" 2>/dev/null || fail "the portal ended"
        sleep 0.1
    done
    [[ -n "$main" ]] || fail "no portal window within 30 s"
    more_requests "$live" 30 "$1" || fail "the live page was never requested"
    more_requests "$guide" 30 "$2" || fail "the programme guide was never requested"
    sleep 2  # the pages finish loading; a key now is a person's, not the start's
    xdotool windowactivate --sync "$main" 2>/dev/null
    eval "$(xdotool getwindowgeometry --shell "$main")"
}
# A click on the title strip, between the title and the buttons: the window's own surface.
click_title_strip() {
    xdotool mousemove --sync $(( X + 440 )) $(( Y + 10 )) click 1
    sleep 0.5
}
# The widths the page has reported, one a line, from line $1 of the site's log on.
widths() { tail -n +"$1" "$work/site.log" | grep -o '^GET /width?w=[0-9]*' | cut -d= -f2; }
# Waits up to 10 s until the last width reported from line $1 on is $2 ("less than $2" with
# $3 = less).
last_width_is() {
    local deadline=$(( $(date +%s) + 10 )) last
    while (( $(date +%s) < deadline )); do
        last=$(widths "$1" | tail -n 1)
        if [[ -n "$last" ]]; then
            if [[ "${3:-}" == less ]]; then (( last < $2 )) && return 0
            else (( last == $2 )) && return 0; fi
        fi
        sleep 0.1
    done
    return 1
}

case $case_name in
reload-and-pages)
    start_portal 0 0
    # A click in the live page, below its channel list, where nothing is to be clicked: the
    # pointer and the focus in the page, as a person watching.
    xdotool mousemove --sync $(( X + 600 )) $(( Y + 455 )) click 1
    sleep 0.5
    before=$(requests "$live")
    guide_before=$(requests "$guide")
    xdotool key F5
    more_requests "$live" 15 "$before" || fail "F5 in the page: the live page was not requested again"

    sleep 1
    click_title_strip
    before=$(requests "$live")
    xdotool key ctrl+Tab
    sleep 1
    xdotool key F5
    more_requests "$guide" 15 "$guide_before" ||
        fail "Ctrl+Tab then F5: the programme guide was not requested again"
    (( $(requests "$live") == before )) || fail "Ctrl+Tab then F5 reloaded the live page"
    ;;
zoom-not-kept)
    start_portal 0 0
    click_title_strip
    xdotool key ctrl+4
    sleep 1
    full=$(widths 1 | tail -n 1)
    [[ -n "$full" ]] || fail "the page never reported its width"
    # Three steps in: 150 %, two thirds of the width.
    xdotool key ctrl+plus ctrl+plus ctrl+plus
    last_width_is 1 $(( full * 3 / 4 )) less || fail "Ctrl++ did not zoom the page in: widths $(widths 1 | tr '\n' ' ')"
    echo "first run: $full CSS pixels wide at 100 %, $(widths 1 | tail -n 1) after Ctrl++ three times"

    # The portal ends as the desktop ends it (its web profile written out), and starts again.
    kill -TERM "$portal"
    wait "$portal" 2>/dev/null
    from=$(( $(wc -l <"$work/site.log") + 1 ))
    start_portal "$(requests "$live")" "$(requests "$guide")"
    click_title_strip
    xdotool key ctrl+4
    sleep 1
    last_width_is "$from" "$full" || fail "at the next start the page is zoomed: widths $(widths "$from" | tr '\n' ' '), $full at 100 %"
    shown=$(widths "$from" | tail -n 1)
    # The width is still read: one step in shows.
    xdotool key ctrl+plus
    last_width_is "$from" "$full" less || fail "Ctrl++ at the next start reached no page"
    echo "next start: $shown CSS pixels wide once shown, $(widths "$from" | tail -n 1) after Ctrl++"
    ;;
*)
    fail "unknown case '$case_name'"
    ;;
esac
kill -0 "$portal" 2>/dev/null || fail "the portal ended"
echo "PASS"
