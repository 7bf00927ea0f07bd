#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The portal in the desktop session, end to end: the real program on the display, the site
# stand-in on the test port, each case with a HOME and XDG_RUNTIME_DIR of its own.
#   session_e2e.sh CASE PORTAL SITE PORT
# CASE is one of
#   language       page requests ask for Chinese (Accept-Language: zh-CN...); the site reads
#                  of the notice, title and counters carry no such header, as before
#   second-start   a second start hands over to the first and exits with 0: one window, the
#                  first one active again
#   second-start-mini  a second start while the live page is in the mini player (Ctrl+Shift+M)
#                  brings the portal back, the mini player gone, the live page not loaded again
#   stale-socket   a portal killed with SIGKILL leaves its lock and socket; the next start is
#                  the portal all the same, and a start after that hands over to it
#   cookie-exit    a lasting cookie and a local storage value set on one run, ended through
#                  the exit confirmation a few seconds later, are there on the next run
#   cookie-sigterm the same, ended with SIGTERM instead: exit code 0 within the end's deadline
#   term-hup       the same, ended with SIGTERM and, while it ends, SIGHUP (as at logout)
#   exit-sigterm   the same, ended through the exit confirmation, and SIGTERM sent again and
#                  again while it ends (a logout as the profile is written): the end that began
#                  runs to its end, exit code 0
#   storage-exit   a local storage value alone (no cookie changed), ended through the exit
#                  confirmation, is there on the next run
#   read-only-home a HOME that can't be written: the portal starts all the same and says once
#                  on standard error that logins are not kept
#   alone          a start that can't reach the running portal (its socket gone) runs by
#                  itself, says once that it keeps no logins, and opens nothing of the kept
#                  profile, which the running portal has open
#   other-display  a start of the same user on another display (WAYLAND_DISPLAY set for it
#                  alone) is a portal of its own there, but the profile is the running
#                  portal's: it says once that it keeps no logins, naming that portal, and
#                  opens nothing of the profile
#   private-folders the kept profile's folders, and what the engine writes in them, are the
#                  user's alone
#   idle-connection a local connection to the portal that sends nothing is closed by the
#                  portal within a few seconds, and a start meanwhile still hands over
set -uo pipefail

case_name=$1 portal_bin=$2 site_bin=$3 port=$4

# Only now, in the run that does the work: the work folder, clean-up, fail() and the helpers.
source "$(dirname "$0")/own_session.sh"
# Nothing here needs the portal to end in order when the script ends: what a case needs
# written out, it ends the portal for itself and waits.
cleanup_signal=KILL

[[ -n "${DISPLAY:-}" ]] || fail "no display: run ctest under xvfb-run"
command -v xdotool >/dev/null || fail "xdotool is not installed"

own_home
readonly kTitle=$QUORIN_PRODUCT_TITLE

# Starts the portal in the background (optionally through a command prefix), log portalN.log.
portal_runs=0
start_portal() {
    portal_runs=$((portal_runs + 1))
    portal_log=$work/portal$portal_runs.log
    "$@" "$portal_bin" >"$portal_log" 2>&1 &
    portal=$!
    started+=("$portal")
}

# The live page of the kept cases: it reports the value it finds in the site's local storage
# (/seen?VALUE, null for none), then keeps one there.
kept_page=$work/kept.html
cat >"$kept_page" <<'PAGE'
<!doctype html><meta charset="utf-8"><title>kept</title>
<script>
new Image().src = "/seen?" + localStorage.getItem("kept");
localStorage.setItem("kept", "alice");
</script>
PAGE

# Both runs of a kept case: the first (served a lasting cookie unless $2 is storage-only) is
# ended by $1 a few seconds after its live page kept a value in local storage, sooner than the
# engine writes it by itself; the second, against a site that sets no cookie, must send the
# cookie and find the value.
kept_case() {
    local end_with=$1 cookie=${2:-cookie}
    if [[ $cookie == cookie ]]; then
        start_site --page "/LIve.Asp=$kept_page" --set-cookie "login=alice-$end_with; Max-Age=86400; Path=/"
    else
        start_site --page "/LIve.Asp=$kept_page"
    fi
    start_portal
    find_window "$portal" "$kTitle" 30 >/dev/null || fail "no portal window within 30 s"
    wait_request '^GET /seen\?null' 30
    sleep 2
    local sent clicked signals=0 deadline
    case $end_with in
    exit) exit_through_confirmation ;;
    exit-sigterm)
        confirm_exit background
        # As the click goes, SIGTERM every 5 ms until the process is gone: whether the first
        # comes before the click is handled, while the pages go or while the profile is
        # written, the end is one and runs to its end. (That a signal in the end's own work
        # leaves it running to its end is shown exactly by TerminationWatchDeathTest.)
        deadline=$((SECONDS + 10))
        # A process that has ended is still there, a zombie, until it is waited for.
        while [[ $(ps -o stat= -p "$portal") != Z* ]] && kill -TERM "$portal" 2>/dev/null; do
            signals=$((signals + 1))
            ((SECONDS < deadline)) || break
            sleep 0.005
        done
        wait_end "$portal" 10
        echo "exit code $code, $(elapsed_ms "$clicked" "$(now)") ms after 确认退出; $signals SIGTERMs sent meanwhile"
        ((signals > 0)) || fail "no SIGTERM reached the portal"
        ;;
    sigterm)
        sent=$(now)
        kill -TERM "$portal"
        wait_end "$portal" 10
        echo "exit code $code, $(elapsed_ms "$sent" "$(now)") ms after SIGTERM"
        ;;
    term-hup)
        sent=$(now)
        kill -TERM "$portal"
        sleep 0.02
        kill -HUP "$portal"
        wait_end "$portal" 10
        echo "exit code $code, $(elapsed_ms "$sent" "$(now)") ms after SIGTERM, SIGHUP 20 ms later"
        ;;
    esac
    (( code == 0 )) || fail "the first run ended with $code, not 0"
    stop_site

    start_site --page "/LIve.Asp=$kept_page"
    start_portal
    find_window "$portal" "$kTitle" 30 >/dev/null || fail "no portal window on the second run"
    wait_request '^GET /seen' 30
    grep -E '^GET (/LIve.Asp|/seen)' "$site_log" | head -n 2
    if [[ $cookie == cookie ]]; then
        grep -E '^GET /LIve.Asp.*\(Cookie: [^)]*login=alice-'"$end_with"'[;)]' "$site_log" >/dev/null ||
            fail "the second run did not send the cookie of the first"
    fi
    grep -qE '^GET /seen\?alice[[:space:]]' "$site_log" ||
        fail "the second run did not find the local storage value of the first"
    echo "PASS: what the site kept before the $end_with is there on the next run"
}

# How many files under folder $2 process $1 and the processes it started (the engine's) have
# open.
open_under() {
    local pids=("$1") i
    for ((i = 0; i < ${#pids[@]}; i++)); do
        mapfile -t -O "${#pids[@]}" pids < <(pgrep -P "${pids[i]}")
    done
    for i in "${pids[@]}"; do ls -l "/proc/$i/fd" 2>/dev/null; done | grep -c -F -- "$2/"
}

case $case_name in
language)
    start_site
    start_portal
    wait_request '^GET /LIve.Asp' 30
    wait_request '^GET /go.txt' 30
    grep -E '^GET (/LIve.Asp|/go.txt)' "$site_log" | head -n 2
    grep -E '^GET /LIve.Asp.*\(Accept-Language: zh-CN,zh;q=0.9\)' "$site_log" >/dev/null ||
        fail "the live page was not asked for in Chinese"
    grep -E '^GET /go.txt.*\(Accept-Language: \)' "$site_log" >/dev/null ||
        fail "the notice read changed: it now sends an Accept-Language header"
    echo "PASS: pages in Chinese, the site reads as before"
    ;;
second-start)
    start_site
    start_portal
    first=$portal
    main=$(find_window "$first" "$kTitle" 30) || fail "no portal window within 30 s"
    # Something else takes the focus, as another program would.
    xmessage -name other -title other "another program" &
    other=$!
    started+=("$other")
    # xmessage does not name its process on its window: found by its title alone.
    other_window=$(timeout 10 bash -c 'until xdotool search --onlyvisible --name "^other\$" | head -n 1 | grep .; do sleep 0.05; done') ||
        fail "xmessage showed no window"
    xdotool windowfocus --sync "$other_window"
    [[ $(xdotool getwindowfocus) == "$other_window" ]] || fail "could not move the focus away"

    # A launcher's startup id carries the X server's time of the click that started the
    # program; Xvfb's clock is the monotonic clock in milliseconds. The focus moved to the
    # other program before it, so only an activation with this time takes the focus back.
    x_time=$(python3 -c 'import time; print(int(time.clock_gettime(time.CLOCK_MONOTONIC) * 1000) & 0xffffffff)')
    begun=$(now)
    DESKTOP_STARTUP_ID="e2e-second-start_TIME$x_time" start_portal
    second=$portal
    wait_end "$second" 10
    echo "second start: exit code $code after $(elapsed_ms "$begun" "$(now)") ms"
    (( code == 0 )) || fail "the second start ended with $code, not 0"
    grep -q . "$portal_log" && fail "the second start printed: $(head -c 300 "$portal_log")"
    deadline=$(( $(date +%s) + 10 ))
    until [[ $(xdotool getwindowfocus) == "$main" ]]; do
        (( $(date +%s) < deadline )) || fail "the first portal's window was not activated"
        sleep 0.05
    done
    windows=$(xdotool search --all --onlyvisible --name "^$kTitle\$" | wc -l)
    (( windows == 1 )) || fail "$windows portal windows, not one"
    kill -0 "$first" || fail "the first portal ended"
    echo "PASS: handed over; one window, active again"
    ;;
second-start-mini)
    start_site
    start_portal
    first=$portal
    main=$(find_window "$first" "$kTitle" 30) || fail "no portal window within 30 s"
    wait_request '^GET /LIve.Asp' 30
    sleep 2  # the page loads; a key now is a person's
    xdotool windowactivate --sync "$main" 2>/dev/null
    eval "$(xdotool getwindowgeometry --shell "$main")"
    # A click on the title strip, between the title and the buttons, then the key.
    xdotool mousemove --sync $(( X + 440 )) $(( Y + 10 )) click 1
    sleep 0.5
    xdotool key ctrl+shift+m
    # The small window bears the product's name and 小窗播放, whatever the page's title.
    mini=$(find_window "$first" "$kTitle - 小窗播放" 10) || fail "no mini player within 10 s"
    xdotool search --all --onlyvisible --pid "$first" --name "^$kTitle\$" | grep -q . &&
        fail "the portal shows beside the mini player"
    start_portal
    second=$portal
    wait_end "$second" 10
    (( code == 0 )) || fail "the second start ended with $code, not 0"
    find_window "$first" "$kTitle" 10 >/dev/null || fail "the portal did not come back"
    deadline=$(( $(date +%s) + 10 ))
    while xdotool search --all --onlyvisible --pid "$first" --name "^$kTitle - 小窗播放\$" | grep -q .; do
        (( $(date +%s) < deadline )) || fail "the mini player still shows"
        sleep 0.05
    done
    loads=$(grep -c '^GET /LIve.Asp' "$site_log")
    (( loads == 1 )) || fail "the live page was asked for $loads times"
    kill -0 "$first" || fail "the first portal ended"
    echo "PASS: the second start brought the portal back from the mini player, no reload"
    ;;
stale-socket)
    start_site
    start_portal
    crashed=$portal
    find_window "$crashed" "$kTitle" 30 >/dev/null || fail "no portal window within 30 s"
    mapfile -t helpers < <(pgrep -P "$crashed")
    kill -9 "$crashed" "${helpers[@]}"
    wait "$crashed" 2>/dev/null
    ls "$XDG_RUNTIME_DIR/$QUORIN_APP_ID"-*.socket >/dev/null || fail "the killed portal left no socket to go stale"
    ls -l "$XDG_RUNTIME_DIR"

    start_portal
    find_window "$portal" "$kTitle" 30 >/dev/null ||
        fail "the start after a crash did not open the portal"
    start_portal
    third=$portal
    wait_end "$third" 10
    (( code == 0 )) || fail "a start after that ended with $code instead of handing over"
    echo "PASS: the stale lock and socket were replaced"
    ;;
cookie-exit)
    kept_case exit
    ;;
cookie-sigterm)
    kept_case sigterm
    ;;
term-hup)
    kept_case term-hup
    ;;
exit-sigterm)
    kept_case exit-sigterm
    ;;
storage-exit)
    kept_case exit storage-only
    ;;
read-only-home)
    mkdir -p "$HOME/.local/share" "$HOME/.cache"
    if (( $(id -u) == 0 )); then
        # Root writes through permissions: the home is mounted read-only instead.
        unshare -m true 2>/dev/null || { echo "SKIP: can't make a mount namespace"; exit 77; }
        prefix=(unshare -m sh -c 'mount --bind "$HOME" "$HOME" && mount -o remount,ro,bind "$HOME" "$HOME" && exec "$0"')
    else
        chmod -R a-w "$HOME"
        prefix=()
    fi
    start_site
    start_portal "${prefix[@]}"
    find_window "$portal" "$kTitle" 30 >/dev/null || fail "no portal window with a read-only home"
    wait_request '^GET /LIve.Asp' 30
    lines=$(grep -c "logins are not kept" "$portal_log")
    grep "logins are not kept" "$portal_log"
    (( lines == 1 )) || fail "$lines lines about the read-only home, not one"
    [[ -z $(find "$HOME" -mindepth 1 -newer "$work/site.out" -print -quit) ]] ||
        fail "something was written under the read-only home"
    echo "PASS: starts with a read-only home, says so once"
    ;;
alone)
    start_site
    start_portal
    first=$portal
    find_window "$first" "$kTitle" 30 >/dev/null || fail "no portal window within 30 s"
    wait_request '^GET /LIve.Asp' 30
    rm "$XDG_RUNTIME_DIR/$QUORIN_APP_ID"-*.socket
    start_portal
    second=$portal
    find_window "$second" "$kTitle" 30 >/dev/null || fail "the start that ran alone showed no window"
    deadline=$(($(date +%s) + 30))
    until (($(grep -c '^GET /LIve.Asp' "$site_log") >= 2)); do
        (($(date +%s) < deadline)) || fail "the start that ran alone asked for no page"
        sleep 0.1
    done
    grep "keeps no site logins" "$portal_log"
    lines=$(grep -c "keeps no site logins" "$portal_log")
    ((lines == 1)) || fail "$lines lines about running alone, not one"
    kept=$HOME/.local/share/$QUORIN_APP_ID
    first_open=$(open_under "$first" "$kept") second_open=$(open_under "$second" "$kept")
    echo "files open under the kept profile: $first_open by the running portal, $second_open by the one alone"
    ((first_open > 0)) || fail "the running portal has nothing of its profile open: the count shows nothing"
    ((second_open == 0)) || fail "the portal that runs alone has the kept profile open"
    echo "PASS: the start that ran alone keeps nothing and leaves the profile to the running portal"
    ;;
other-display)
    start_site
    start_portal
    first=$portal
    find_window "$first" "$kTitle" 30 >/dev/null || fail "no portal window within 30 s"
    wait_request '^GET /LIve.Asp' 30
    # WAYLAND_DISPLAY names the display in the one-portal socket's name; Qt opens the window
    # on X11 all the same (the test runs with QT_QPA_PLATFORM=xcb).
    WAYLAND_DISPLAY=quorin-e2e-elsewhere start_portal
    second=$portal
    find_window "$second" "$kTitle" 30 >/dev/null || fail "the start on the other display showed no window"
    deadline=$(($(date +%s) + 30))
    until (($(grep -c '^GET /LIve.Asp' "$site_log") >= 2)); do
        (($(date +%s) < deadline)) || fail "the start on the other display asked for no page"
        sleep 0.1
    done
    ls "$XDG_RUNTIME_DIR"
    sockets=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name "$QUORIN_APP_ID-*.socket" | wc -l)
    ((sockets == 2)) || fail "$sockets one-portal sockets, not two: the second start was not on a display of its own"
    grep "keeps no site logins" "$portal_log"
    lines=$(grep -c "keeps no site logins" "$portal_log")
    ((lines == 1)) || fail "$lines lines about the profile kept by another portal, not one"
    grep -q "process $first)" "$portal_log" || fail "the line does not name the portal that writes the profile"
    kept=$HOME/.local/share/$QUORIN_APP_ID
    first_open=$(open_under "$first" "$kept") second_open=$(open_under "$second" "$kept")
    echo "files open under the kept profile: $first_open by the first portal, $second_open by the one on the other display"
    ((first_open > 0)) || fail "the first portal has nothing of its profile open: the count shows nothing"
    ((second_open == 0)) || fail "the portal on the other display has the kept profile open"
    echo "PASS: the portal on another display keeps nothing and leaves the profile to the first"
    ;;
private-folders)
    start_site
    start_portal
    find_window "$portal" "$kTitle" 30 >/dev/null || fail "no portal window within 30 s"
    wait_request '^GET /LIve.Asp' 30
    exit_through_confirmation
    data=$HOME/.local/share/$QUORIN_APP_ID/web cache=$HOME/.cache/$QUORIN_APP_ID/web
    stat -c '%a %n' "$data" "$cache"
    for folder in "$data" "$cache"; do
        [[ $(stat -c %a "$folder") == 700 ]] || fail "$folder is not the user's alone"
    done
    # What the engine made below them may have its own modes; others can't reach it anyway.
    [[ -n $(find "$data" -mindepth 1 -print -quit) ]] || fail "the engine wrote nothing in $data"
    echo "PASS: the profile's folders are the user's alone"
    ;;
idle-connection)
    start_site
    start_portal
    find_window "$portal" "$kTitle" 30 >/dev/null || fail "no portal window within 30 s"
    socket=$(ls "$XDG_RUNTIME_DIR/$QUORIN_APP_ID"-*.socket) || fail "the portal has no socket"
    # Connects, sends nothing, and says how long until the portal closed the connection.
    python3 - "$socket" >"$work/idle.out" 2>&1 <<'PY' &
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
begun = time.monotonic()
s.settimeout(30)
print("closed" if s.recv(1) == b"" else "sent something", round(time.monotonic() - begun, 1), flush=True)
PY
    idle=$!
    sleep 0.3
    start_portal
    wait_end "$portal" 10
    ((code == 0)) || fail "a start while a connection idled ended with $code, not 0"
    wait "$idle"
    cat "$work/idle.out"
    grep -q '^closed' "$work/idle.out" || fail "the idle connection was not closed by the portal"
    echo "PASS: the idle connection was let go and a start meanwhile handed over"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
