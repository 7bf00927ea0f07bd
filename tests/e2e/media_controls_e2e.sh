#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program's media controls on the session bus, end to end, each case with a HOME and
# XDG_RUNTIME_DIR of its own.
#   media_controls_e2e.sh CASE PORTAL SITE PORT
# CASE is one of
#   pause    on a private session bus: the service appears, the only player there (the
#            engine's own is off), reports Playing for the live channel, whose track is named
#            after its tab (page1), and a Pause sent with dbus-send pauses it (Paused, announced
#            with PropertiesChanged); the bus traffic of that pause is printed (dbus-monitor)
#   no-bus   without a session bus the portal opens and plays as before, and says once on
#            standard error that the media controls are off
#   title-flood  a live page that plays the channel and changes its title every 5 ms: in two
#            seconds the bus sees a few PropertiesChanged a second, not one a change
#   status-flood  a live page that, once paused through the bus, plays and pauses every 5 ms
#            for three seconds and then plays on: the bus sees a few PropertiesChanged a second,
#            and the last status it is told is Playing, as the page ended
set -uo pipefail

case_name=$1 portal_bin=$2 site_bin=$3 port=$4
source "$(dirname "$0")/own_session.sh"

[[ -n "${DISPLAY:-}" ]] || fail "no display: run ctest under xvfb-run"
own_home
readonly kService=org.mpris.MediaPlayer2.$QUORIN_APP_ID kPath=/org/mpris/MediaPlayer2
readonly kTitle=$QUORIN_PRODUCT_TITLE

start_site_and_portal() {
    start_site "$@"
    "$portal_bin" >"$work/portal.log" 2>&1 &
    portal=$!
    started+=("$portal")
}

# The player's PlaybackStatus as dbus-send prints it, empty while there is none.
status() {
    dbus-send --session --print-reply --reply-timeout=2000 --dest=$kService $kPath \
        org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player \
        string:PlaybackStatus 2>/dev/null | sed -n 's/.*variant *string "\(.*\)"/\1/p'
}
wait_status() {
    local deadline=$(( $(date +%s) + $2 ))
    until [[ $(status) == "$1" ]]; do
        (( $(date +%s) < deadline )) || fail "PlaybackStatus is '$(status)', not $1, after $2 s"
        kill -0 "$portal" 2>/dev/null || fail "the portal ended"
        sleep 0.2
    done
}

# The live page in $work/flood.htm: the channel with the stand-in's own player, and the script $1.
flood_page() {
    {
        cat <<'PAGE'
<!doctype html><meta charset="utf-8"><body style="margin:0;background:#000">
<video autoplay playsinline data-playlist="/live/channel.m3u8" style="width:640px;height:360px"
 data-type='video/mp4; codecs="avc1.42C01E, mp4a.40.2"'></video>
<script src="/live/live_player.js"></script>
PAGE
        printf '<script>%s</script>\n</body>\n' "$1"
    } >"$work/flood.htm"
}
# The player's PropertiesChanged, into $work/monitor.log from when dbus-monitor listens.
watch_changes() {
    dbus-monitor --session "path='$kPath',member='PropertiesChanged'" >"$work/monitor.log" 2>&1 &
    monitor=$!
    started+=("$monitor")
    wait_for_line "$work/monitor.log" 5 NameAcquired || fail "dbus-monitor did not start"
}

case $case_name in
pause)
    own_session_bus
    start_site_and_portal
    wait_status Playing 60
    echo "the live channel plays: PlaybackStatus Playing"
    track=$(dbus-send --session --print-reply --dest=$kService $kPath \
        org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player string:Metadata |
        grep -A1 '"mpris:trackid"' | sed -n 's/.*object path "\(.*\)"/\1/p')
    [[ $track == */page1 ]] || fail "the live channel's track is '$track', not its tab's, page1"
    # One player for the desktop to show: the engine's own is off.
    players=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.ListNames | grep -o '"org\.mpris\.MediaPlayer2\.[^"]*"')
    echo "players on the bus: $players"
    [[ $players == "\"$kService\"" ]] || fail "the bus has other players than the portal's: $players"

    # Only what goes to and comes from the player's object: the call, and the change.
    dbus-monitor --session "path='$kPath'" >"$work/monitor.log" 2>&1 &
    monitor=$!
    started+=("$monitor")
    wait_for_line "$work/monitor.log" 5 NameAcquired || fail "dbus-monitor did not start"
    dbus-send --session --print-reply --dest=$kService $kPath org.mpris.MediaPlayer2.Player.Pause ||
        fail "Pause was not answered"
    wait_status Paused 10
    wait_for_line "$work/monitor.log" 10 '"Paused"' || fail "no PropertiesChanged with Paused"
    kill "$monitor"
    wait "$monitor" 2>/dev/null
    echo "--- dbus-monitor"
    sed -n '/member=Pause/,$p' "$work/monitor.log"
    grep -q 'member=PropertiesChanged' "$work/monitor.log" || fail "PropertiesChanged was not sent"
    echo "PASS: paused through the bus"
    ;;
title-flood)
    flood_page "var n = 0; setInterval(function () { document.title = 'title ' + ++n; }, 5);"
    own_session_bus
    start_site_and_portal --page "/LIve.Asp=$work/flood.htm"
    wait_status Playing 60
    watch_changes
    sleep 2
    kill "$monitor"
    wait "$monitor" 2>/dev/null
    changes=$(grep -c 'member=PropertiesChanged' "$work/monitor.log")
    titles=$(grep -o 'string "title [0-9]*"' "$work/monitor.log" | tail -n 2 | tr '\n' ' ')
    echo "$changes PropertiesChanged in 2 s; the last titles sent: $titles"
    ((changes >= 1)) || fail "no change reached the bus: the flood was not seen at all"
    ((changes <= 12)) || fail "$changes changes in 2 s: the bus is flooded"
    echo "PASS: the title flood reaches the bus a few times a second"
    ;;
status-flood)
    flood_page "$(cat <<'SCRIPT'
var video = document.querySelector('video');
video.addEventListener('pause', function () {
    var end = Date.now() + 3000;
    var timer = setInterval(function () {
        if (Date.now() < end) {
            if (video.paused) video.play().catch(function () {}); else video.pause();
            return;
        }
        clearInterval(timer);
        video.play().catch(function () {});
        document.title = 'done';
    }, 5);
}, {once: true});
SCRIPT
)"
    own_session_bus
    start_site_and_portal --page "/LIve.Asp=$work/flood.htm"
    wait_status Playing 60
    watch_changes
    # The pause that starts the page's loop.
    dbus-send --session --print-reply --dest=$kService $kPath \
        org.mpris.MediaPlayer2.Player.Pause >/dev/null || fail "Pause was not answered"
    wait_for_line "$work/monitor.log" 30 'string "done"' ||
        fail "the end of the loop never reached the bus"
    wait_status Playing 10
    sleep 1  # what may still be on its way
    kill "$monitor"
    wait "$monitor" 2>/dev/null
    changes=$(grep -c 'member=PropertiesChanged' "$work/monitor.log")
    statuses=$(grep -A1 '"PlaybackStatus"' "$work/monitor.log" |
        sed -n 's/.*variant *string "\(.*\)"/\1/p')
    last=$(tail -n 1 <<<"$statuses")
    echo "$changes PropertiesChanged over the 3 s loop; the statuses sent:" $statuses
    grep -qx Paused <<<"$statuses" || fail "no Paused reached the bus: the loop was not seen at all"
    [[ $last == Playing ]] || fail "the last status sent is '$last', not Playing, as the page ended"
    # Three seconds at four a second, and the pause, the end and the title around them.
    ((changes <= 16)) || fail "$changes changes in 3 s: the bus is flooded"
    echo "PASS: playing and paused in a loop reach the bus a few times a second, the last as it was"
    ;;
no-bus)
    unset DBUS_SESSION_BUS_ADDRESS
    start_site_and_portal
    deadline=$(( $(date +%s) + 30 ))
    until xdotool search --all --onlyvisible --pid "$portal" --name "^$kTitle\$" >/dev/null 2>&1; do
        (( $(date +%s) < deadline )) || fail "no portal window within 30 s"
        kill -0 "$portal" 2>/dev/null || fail "the portal ended"
        sleep 0.1
    done
    wait_for_line "$work/site.log" 30 '^GET /live/seg' || fail "the live channel was not played"
    kill -0 "$portal" 2>/dev/null || fail "the portal ended"
    lines=$(grep -c "media controls are off" "$work/portal.log")
    grep "media controls are off" "$work/portal.log"
    (( lines == 1 )) || fail "$lines lines about the media controls, not one"
    echo "PASS: runs without a session bus, says so once"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
