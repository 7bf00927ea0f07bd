#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Screenshots of the portal's menu, a message box, the About window, the exit confirmation and
# the live page in the mini player (without and with its strip, and the portal back after it),
# from the real program on a virtual display against the site stand-in.
#   screenshots.sh BUILD_DIR PORT [OUT_DIR]
# BUILD_DIR is a build whose test site port is PORT (its quorin-tv-testsite talks to it).
set -euo pipefail
source "$(dirname "$0")/shots_session.sh"

"$build/tools/site/quorin-site" --port "$port" >/dev/null 2>&1 &
site=$!
"$build/quorin-tv-testsite" >/dev/null 2>&1 &
portal=$!
trap 'kill $portal $site 2>/dev/null || true; sleep 1; rm -rf "$scratch"' EXIT

window() {  # NAME: the portal's visible window of that name, waiting up to 30 s
    timeout 30 bash -c 'until xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null | head -n 1 | grep .; do sleep 0.1; done' _ "$portal" "$1"
}
shot() { sleep 1; import -window root "$out/$1.png"; echo "$out/$1.png"; }

main=$(window "$QUORIN_PRODUCT_TITLE")
sleep 6  # the pages load

# The menu button 图形按钮3 (596,2 19x18), then the first entry's submenu by keyboard.
xdotool mousemove --window "$main" $PLACE_MAIN_MENU click 1
sleep 0.5
xdotool key Down Right
shot menu-submenu
# QQ群帮助, the submenu's first entry: its message box.
xdotool key Return
shot message-box
xdotool key Return

# 关于我们 > 关于Quorin: the third entry's submenu.
xdotool mousemove --window "$main" $PLACE_MAIN_MENU click 1
sleep 0.5
xdotool key Down Down Down Right Return
shot about-window
xdotool key Escape

# The close button 图形按钮1 (666,1 31x21): the exit confirmation.
xdotool mousemove --window "$main" $PLACE_MAIN_CLOSE click 1
shot exit-window
xdotool key Escape
sleep 0.5
shot portal-after

# Ctrl+Shift+M from the title strip: the live page in the mini player, the pointer away from
# it; then the pointer on it (its strip); Esc brings the portal back.
xdotool mousemove --window "$main" 440 10 click 1
sleep 0.5
xdotool mousemove 5 5
xdotool key ctrl+shift+m
mini=$(window "$QUORIN_PRODUCT_TITLE - 小窗播放")
sleep 3  # the picture fills the small window
shot mini-player
eval "$(xdotool getwindowgeometry --shell "$mini")"
xdotool mousemove $(( X + WIDTH / 2 )) $(( Y + HEIGHT / 2 ))
sleep 0.5
xdotool mousemove $(( X + WIDTH / 2 + 5 )) $(( Y + HEIGHT / 2 + 5 ))
shot mini-player-strip
xdotool key Escape
sleep 2
shot portal-after-mini
