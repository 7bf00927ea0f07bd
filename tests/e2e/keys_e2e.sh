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
#   mini-player       Ctrl+Shift+M puts the live channel in the mini player (384 x 216 at the
#                     screen's bottom right, the portal hidden), Esc brings it back; again with
#                     Ctrl+Shift+M both ways. The same document plays on throughout (a value
#                     kept in it, decoded frames growing, the live page requested once) and
#                     the portal comes back where it was.
#   frames-paced      while nobody uses it, the live page's channel (25 frames a second) is
#                     composed about 30 times a second, its frames presented (nearly all: the
#                     benchmark measures how many on a quiet machine); with the pointer moving
#                     over the page, at the screen's 60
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

# The mini player's window bears the product's name and 小窗播放; its geometry goes to
# `mini_geometry` ("WxH+X+Y").
geometry_of() {
    local WIDTH HEIGHT X Y SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "${WIDTH}x${HEIGHT}+$X+$Y"
}
# Waits up to 10 s until the mini player shows and the portal does not, or ($1 = back) the
# other way round.
wait_shown() {
    local deadline=$(( $(date +%s) + 10 )) mini portal_shown
    while (( $(date +%s) < deadline )); do
        mini=$(xdotool search --all --onlyvisible --pid "$portal" --name "^$QUORIN_PRODUCT_TITLE - 小窗播放\$" 2>/dev/null | head -n 1)
        portal_shown=$(xdotool search --all --onlyvisible --pid "$portal" --name "^$QUORIN_PRODUCT_TITLE\$" 2>/dev/null | head -n 1)
        if [[ ${1:-} == back ]]; then
            [[ -z $mini && -n $portal_shown ]] && return 0
        elif [[ -n $mini && -z $portal_shown ]]; then
            mini_geometry=$(geometry_of "$mini")
            return 0
        fi
        sleep 0.05
    done
    return 1
}
# The live video's state (decoded, paused, mark), asked over the engine's DevTools port.
video_state() {
    local line
    line=$(/usr/bin/python3 "$(dirname "$0")/live_video.py" "$debug_port" state) || fail "live video: $line"
    eval "$line"
}
# Starts the portal with the engine's DevTools on a free port (`debug_port`) and waits until
# the live page answers there (marked "kept").
start_portal_with_devtools() {
    debug_port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    export QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:$debug_port
    start_portal 0 0
    local deadline=$(( $(date +%s) + 30 )) line
    until line=$(/usr/bin/python3 "$(dirname "$0")/live_video.py" "$debug_port" mark kept 2>&1); do
        (( $(date +%s) < deadline )) || fail "the live page was not reachable over DevTools: $line"
        sleep 0.5
    done
}
# Over $1 seconds: how often the portal's window changes (`window_frames`: each time, a frame of
# the page composed and put on it), and the live video's frames `presented` and `decoded`, a
# second each.
frame_rates() {
    local line
    /usr/bin/python3 "$(dirname "$0")/../../bench/window_frames.py" "$main" "$1" >"$work/frames" 2>&1 &
    local counter=$!
    line=$(/usr/bin/python3 "$(dirname "$0")/live_video.py" "$debug_port" rates "$1") || fail "live video: $line"
    eval "$line"
    wait "$counter" || fail "window frames: $(cat "$work/frames")"
    eval "$(cat "$work/frames")"
}
# Whether $1 >= $2 (decimals).
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }
# Fails unless the live video, still the same document, decodes new frames within 5 s.
plays_on() {
    video_state
    local before=$decoded deadline=$(( $(date +%s) + 5 ))
    [[ $mark == kept ]] || fail "$1: the live page is another document (mark '$mark')"
    until (( decoded > before )) && [[ $paused == false ]]; do
        (( $(date +%s) < deadline )) || fail "$1: the channel does not play (decoded $decoded, paused $paused)"
        sleep 0.2
        video_state
    done
    echo "$1: playing, $decoded frames decoded"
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
mini-player)
    start_portal_with_devtools
    portal_geometry=$(geometry_of "$main")
    plays_on "in the portal"

    click_title_strip
    xdotool key ctrl+shift+m
    wait_shown || fail "Ctrl+Shift+M: no mini player in place of the portal within 10 s"
    read -r screen_width screen_height < <(xdotool getdisplaygeometry)
    expected="384x216+$(( screen_width - 16 - 384 ))+$(( screen_height - 16 - 216 ))"
    [[ $mini_geometry == "$expected" ]] || fail "the mini player is at $mini_geometry, not $expected"
    plays_on "in the mini player"
    # The keys go where the pointer is (no window manager here): over the picture.
    xdotool mousemove --sync $(( screen_width - 16 - 192 )) $(( screen_height - 16 - 108 ))
    xdotool key Escape
    wait_shown back || fail "Esc: the portal did not come back in place of the mini player"
    [[ $(geometry_of "$main") == "$portal_geometry" ]] ||
        fail "the portal came back at $(geometry_of "$main"), not $portal_geometry"
    plays_on "back in the portal"

    click_title_strip
    xdotool key ctrl+shift+m
    wait_shown || fail "Ctrl+Shift+M again: no mini player within 10 s"
    [[ $mini_geometry == "$expected" ]] || fail "the mini player came back at $mini_geometry, not $expected"
    xdotool mousemove --sync $(( screen_width - 16 - 192 )) $(( screen_height - 16 - 108 ))
    xdotool key ctrl+shift+m
    wait_shown back || fail "Ctrl+Shift+M in the mini player: the portal did not come back"
    plays_on "back in the portal again"
    (( $(requests "$live") == 1 )) || fail "the live page was requested $(requests "$live") times, not once"
    ;;
frames-paced)
    start_portal_with_devtools
    plays_on "in the portal"
    # The pointer away from the page; the page has measured its video's rate (2 s of it).
    xdotool mousemove --sync $(( X + 440 )) $(( Y + 10 ))
    sleep 4
    frame_rates 4
    echo "nobody using the page: $window_frames frames on the window, $presented presented, $decoded decoded a second"
    at_least "$decoded" 23 || fail "the channel decodes $decoded frames a second, not 25"
    at_least "$presented" "$(awk -v d="$decoded" 'BEGIN { print d * 0.9 }')" ||
        fail "$presented frames presented a second of $decoded decoded"
    at_least 36 "$window_frames" || fail "the page is composed $window_frames times a second, not about 30"
    # A person moves the pointer over the live page, 20 times a second.
    ( for step in $(seq 1 60); do
          xdotool mousemove $(( X + 200 + step % 40 )) $(( Y + 200 + step % 20 ))
          sleep 0.05
      done ) &
    mover=$!
    started+=("$mover")
    sleep 0.3
    frame_rates 2
    wait "$mover"
    echo "pointer moving over the page: $window_frames frames on the window, $presented presented, $decoded decoded a second"
    at_least "$window_frames" 45 || fail "with the pointer moving, the page is composed $window_frames times a second, not at the screen's 60"
    ;;
*)
    fail "unknown case '$case_name'"
    ;;
esac
kill -0 "$portal" 2>/dev/null || fail "the portal ended"
echo "PASS"
