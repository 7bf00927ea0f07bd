#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Pages a person would not trust, end to end: the real program on the display, the site
# stand-in serving a live page that misbehaves (--page), a home and runtime folder of its own,
# and stand-ins for the desktop's xdg-open and xdg-email that write down what they are given.
#   hostile_e2e.sh CASE PORTAL SITE PORT
# CASE is one of
#   permissions   the live page asks for notifications, the location, the camera and microphone
#                 and a screen: every answer comes at once, and it is no (without a camera,
#                 the engine's own "none found")
#   hand-offs     the live page sends itself to a mailto address (by script and by a meta
#                 refresh) and starts a download every 300 ms: nothing reaches the desktop; a
#                 click on its mail link then hands one address over, without its attachment
#   navigate-away the live page's script sends it to another host: the other host is never
#                 asked and the live page stays; a click on a link to that host gives it to the
#                 browser, the live page still stays
#   alert-loop    the live page puts up one alert after another: the portal's close button
#                 still brings the exit confirmation, and the portal ends through it
#   hidden-alert  the announcements page, never shown, puts up alerts in a loop: none shows and
#                 the portal answers as before
set -uo pipefail

case_name=$1 portal_bin=$2 site_bin=$3 port=$4
source "$(dirname "$0")/own_session.sh"
# Nothing here needs the portal to end in order when the script ends.
cleanup_signal=KILL

[[ -n "${DISPLAY:-}" ]] || fail "no display: run ctest under xvfb-run"
command -v xdotool >/dev/null || fail "xdotool is not installed"
own_home
readonly kTitle=$QUORIN_PRODUCT_TITLE

# The desktop's openers, written down in handed.log.
mkdir -p "$work/bin"
for opener in xdg-open xdg-email; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/handed.log"\n' "$opener" "$work" >"$work/bin/$opener"
    chmod +x "$work/bin/$opener"
done
export PATH="$work/bin:$PATH"
handed() { cat "$work/handed.log" 2>/dev/null | grep -c .; }
fail_logs+=(handed "$work/handed.log")

live_page=$work/live.htm
site_page_args=(--page "/LIve.Asp=$live_page")
case $case_name in
permissions)
    cat >"$live_page" <<'PAGE'
<!doctype html><meta charset="utf-8"><body>
<script>
function tell(what, answer) { new Image().src = '/answer?' + what + '=' + answer; }
Notification.requestPermission().then(function (a) { tell('notifications', a); });
navigator.geolocation.getCurrentPosition(function () { tell('location', 'granted'); },
    function (e) { tell('location', e.code === e.PERMISSION_DENIED ? 'denied' : 'error' + e.code); });
navigator.mediaDevices.getUserMedia({video: true, audio: true})
    .then(function () { tell('camera', 'granted'); }, function (e) { tell('camera', e.name); });
navigator.mediaDevices.getDisplayMedia({video: true})
    .then(function () { tell('screen', 'granted'); }, function (e) { tell('screen', e.name); });
</script></body>
PAGE
    ;;
hand-offs)
    cat >"$live_page" <<'PAGE'
<!doctype html><meta charset="utf-8">
<meta http-equiv="refresh" content="1;url=mailto:refresh@example.com">
<body style="margin:0">
<a id="mail" href="mailto:person@example.com?subject=hi&amp;attach=/etc/passwd"
 style="display:block;width:100%;height:400px;background:#eee">write to us</a>
<script>
location.href = 'mailto:script@example.com';
setInterval(function () {
    var a = document.createElement('a');
    a.href = '/gg.htm';
    a.download = 'advert.htm';
    a.click();
}, 300);
</script></body>
PAGE
    ;;
navigate-away)
    # The other host: another loopback address, on which a second stand-in listens.
    cat >"$live_page" <<PAGE
<!doctype html><meta charset="utf-8"><body style="margin:0">
<a href="http://127.0.0.2:$port/clicked"
 style="display:block;width:100%;height:400px;background:#eee">elsewhere</a>
<script>
setTimeout(function () { location.href = 'http://127.0.0.2:$port/scripted'; }, 500);
setInterval(function () { new Image().src = '/still-here?' + Date.now(); }, 500);
</script></body>
PAGE
    ;;
alert-loop)
    cat >"$live_page" <<'PAGE'
<!doctype html><meta charset="utf-8"><body>
<script>for (;;) alert('你的账号有风险，请重新登录');</script></body>
PAGE
    ;;
hidden-alert)
    # The live page is the site's own; the announcements page (never shown) misbehaves.
    site_page_args=(--page "/gg.htm=$live_page")
    cat >"$live_page" <<'PAGE'
<!doctype html><meta charset="utf-8"><body>
<script>
for (var i = 0; i < 50; ++i) alert('alert ' + i);
new Image().src = '/alerts-done';
</script></body>
PAGE
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac

start_site "${site_page_args[@]}"
"$portal_bin" >"$work/portal.log" 2>&1 &
portal=$!
started+=("$portal")
main=$(find_window "$portal" "$kTitle" 30) || fail "no portal window within 30 s"

# The portal's windows named $1 (a grep pattern) now.
windows_named() { xdotool search --all --onlyvisible --pid "$portal" --name "$1" 2>/dev/null; }
case $case_name in
permissions)
    begun=$(now)
    for what in notifications location camera screen; do wait_request "^GET /answer\\?$what=" 10; done
    echo "every answer within $(elapsed_ms "$begun" "$(now)") ms of the window:"
    grep -oE '^GET /answer\?[a-z]+=[A-Za-z0-9]+' "$site_log"
    grep -qE '^GET /answer\?notifications=denied' "$site_log" || fail "notifications not refused"
    grep -qE '^GET /answer\?location=denied' "$site_log" || fail "the location not refused"
    # Without a camera the engine answers NotFoundError before anything is asked.
    grep -qE '^GET /answer\?camera=(NotAllowedError|NotFoundError)' "$site_log" ||
        fail "camera and microphone not refused"
    grep -qE '^GET /answer\?screen=NotAllowedError' "$site_log" || fail "the screen not refused"
    grep -qE '^GET /answer\?[a-z]+=granted' "$site_log" && fail "something was granted"
    echo "PASS: every permission refused at once"
    ;;
hand-offs)
    wait_request '^GET /gg.htm' 30
    sleep 4  # the script's mailto, the refresh and a dozen downloads
    dropped=$(grep -c "not handed to the desktop\|dropped" "$work/portal.log")
    echo "$(handed) hand-offs without a click; $dropped lines about dropped ones"
    (($(handed) == 0)) || fail "something reached the desktop without a click: $(cat "$work/handed.log")"
    ((dropped >= 1)) || fail "nothing said on standard error about what was dropped"
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool windowactivate --sync "$main" 2>/dev/null
    xdotool mousemove --sync $((X + 349)) $((Y + 200)) click 1
    deadline=$(($(date +%s) + 10))
    until (($(handed) >= 1)); do
        (($(date +%s) < deadline)) || fail "the click on the mail link reached nothing"
        sleep 0.1
    done
    sleep 1
    cat "$work/handed.log"
    (($(handed) == 1)) || fail "$(handed) hand-offs after one click"
    grep -q 'person@example.com' "$work/handed.log" || fail "the clicked address was not handed over"
    grep -q 'attach' "$work/handed.log" && fail "the attachment went with the address"
    echo "PASS: nothing without a click; the click hands one address over, without its attachment"
    ;;
navigate-away)
    # The other host's stand-in: the same program on another loopback address.
    "$site_bin" --bind 127.0.0.2 --port "$port" >"$work/other.out" 2>"$work/other.log" &
    started+=("$!")
    fail_logs+=(other-host "$work/other.log")
    wait_request '^GET /still-here' 30
    sleep 2
    lines_before=$(grep -c '^GET /still-here' "$site_log")
    sleep 2
    (($(grep -c '^GET /still-here' "$site_log") > lines_before)) || fail "the live page did not stay"
    grep -q '^GET /scripted' "$work/other.log" && fail "the script took the live page to the other host"
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool windowactivate --sync "$main" 2>/dev/null
    xdotool mousemove --sync $((X + 349)) $((Y + 200)) click 1
    deadline=$(($(date +%s) + 10))
    until grep -q 'xdg-open http://127.0.0.2' "$work/handed.log" 2>/dev/null; do
        (($(date +%s) < deadline)) || fail "the clicked link did not go to the browser"
        sleep 0.1
    done
    cat "$work/handed.log"
    lines_before=$(grep -c '^GET /still-here' "$site_log")
    sleep 2
    (($(grep -c '^GET /still-here' "$site_log") > lines_before)) || fail "the live page left after the click"
    grep -qE '^GET /(scripted|clicked)' "$work/other.log" && fail "the other host was asked for a page"
    echo "PASS: the script could not leave the site; the click went to the browser"
    ;;
alert-loop)
    wait_request '^GET /LIve.Asp' 30
    sleep 2
    echo "windows of the portal: $(windows_named . | wc -l)"
    exit_through_confirmation
    ((code == 0)) || fail "the portal ended with $code, not 0"
    echo "PASS: with an alert loop in view, the portal ended through its close button"
    ;;
hidden-alert)
    wait_request '^GET /alerts-done' 30
    extra=$(windows_named . | grep -vc "^$main\$")
    ((extra == 0)) || fail "$extra windows besides the portal's after the hidden page's alerts"
    exit_through_confirmation
    ((code == 0)) || fail "the portal ended with $code, not 0"
    echo "PASS: a page not in view shows no alert; the portal answers as before"
    ;;
esac
