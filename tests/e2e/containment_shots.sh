#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Screenshots of what a page that is not to be trusted gets, from the real program on a virtual
# display against the site stand-in: a prompt from a sandboxed advert frame of the live page
# (named as an embedded page's, never the site's: embedded-dialog.png), and the live page after
# the portal's renderers have died three times in a row (the notice with its reload button, no
# reload by itself: crash-notice.png).
#   containment_shots.sh BUILD_DIR PORT [OUT_DIR]
# BUILD_DIR is a build whose test site port is PORT (its quorin-tv-testsite talks to it).
set -euo pipefail
source "$(dirname "$0")/shots_session.sh"
export DBUS_SESSION_BUS_ADDRESS=disabled:
site="" portal=""
trap 'kill $portal $site 2>/dev/null || true; sleep 1; rm -rf "$scratch"' EXIT

shot() { sleep 1; import -window root "$out/$1.png"; echo "$out/$1.png"; }
window() {  # the portal's window, waiting up to 30 s
    timeout 30 bash -c 'until xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null | head -n 1 | grep .; do sleep 0.1; done' _ "$portal" "$QUORIN_PRODUCT_TITLE"
}
start() {  # LIVE_PAGE: the stand-in serving it as the live page, and the portal
    "$build/tools/site/quorin-site" --port "$port" --page "/LIve.Asp=$1" >"$scratch/site.log" 2>&1 &
    site=$!
    "$build/quorin-tv-testsite" >"$scratch/portal.log" 2>&1 &
    portal=$!
    window >/dev/null
}
stop() {
    kill "$portal" "$site" 2>/dev/null || true
    wait "$portal" "$site" 2>/dev/null || true
    portal="" site=""
}
# A sandboxed advert frame asks for a password as if it were the site.
cat >"$scratch/embedded.htm" <<'PAGE'
<!doctype html><meta charset="utf-8"><body style="margin:0;background:#13203a;color:#fff">
<p style="font:20px sans-serif;padding:20px">直播频道</p>
<iframe sandbox="allow-scripts allow-modals" style="border:0;width:300px;height:80px"
 srcdoc="<script>setTimeout(function () { prompt('会话已过期，请输入密码'); }, 1500);</script>">
</iframe></body>
PAGE
start "$scratch/embedded.htm"
sleep 5
shot embedded-dialog
stop

# The live page's renderer dies three times in a row; after the third the page waits for a
# person's reload.
cat >"$scratch/crashing.htm" <<'PAGE'
<!doctype html><meta charset="utf-8"><body style="background:#13203a;color:#fff">
<p style="font:20px sans-serif">直播频道</p>
<script>new Image().src = '/loaded?' + Date.now();</script></body>
PAGE
start "$scratch/crashing.htm"
for crash in 1 2 3; do
    timeout 20 bash -c 'until (( $(grep -c "^GET /loaded" "$1") >= $2 )); do sleep 0.2; done' _ "$scratch/site.log" "$crash"
    # Every renderer of the portal (nothing tells which is the live page's from outside): each
    # page dies with it, the live page among them.
    for pid in $(pgrep -f -- '--type=renderer'); do kill -KILL "$pid" 2>/dev/null || true; done
    sleep 2
done
sleep 3
loads=$(grep -c '^GET /loaded' "$scratch/site.log")
shot crash-notice
sleep 5
echo "the live page loaded $loads times by the third crash, $(grep -c '^GET /loaded' "$scratch/site.log") after 5 s more"
stop
