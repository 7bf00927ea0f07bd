#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Crops of the portal's title strip, the About window, the exit confirmation and the mini player
# (without and with its strip) at each screen density, from the real program on a virtual
# display against the site stand-in, put side by side for looking at: OUT_DIR/title-strip.png,
# about-window.png, exit-window.png, mini-player.png, mini-player-strip.png, and the title
# strip's two ends enlarged, title-strip-ends.png.
#   density_shots.sh BUILD_DIR PORT [OUT_DIR] [SCALE...]     (scales default: 1 1.5 2)
# The program is BUILD_DIR/quorin-tv-testsite, whose site port is PORT; QUORIN_SHOTS_PROGRAM
# names another (quorin-tv with the local site port, say).
set -euo pipefail
build=$1 port=$2 out=${3:-$(cd "$(dirname "$0")/../.." && pwd)/out}
# The places of the buttons clicked, as the build made them.
# shellcheck source=/dev/null
source "$build/product.env"
shift $(($# < 3 ? $# : 3))
scales=("$@")
((${#scales[@]})) || scales=(1 1.5 2)
mkdir -p "$out"
if [[ -z "${QUORIN_SHOTS_ON_DISPLAY:-}" ]]; then
    source "$(dirname "$0")/../../scripts/virtual-display.sh"
    on_virtual_display 2400x1800 env QUORIN_SHOTS_ON_DISPLAY=1 \
        "$0" "$build" "$port" "$out" "${scales[@]}"
    exit
fi

"$build/tools/site/quorin-site" --port "$port" >/dev/null 2>&1 &
site=$!
portal=
work=$(mktemp -d)
trap 'kill $portal $site 2>/dev/null; rm -rf "$work"' EXIT

geometry() {  # WINDOW: "X Y WIDTH HEIGHT" in device pixels
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}
visible() {  # the portal's visible windows, one id a line
    xdotool search --all --onlyvisible --pid "$portal" 2>/dev/null || true
}
crop() {  # NAME X Y WIDTH HEIGHT
    import -window root -crop "$4x$5+$2+$3" +repage "$work/$1"
}
dialog() {  # the visible window that is not the main one, waiting up to 20 s
    local deadline=$((SECONDS + 20)) id
    while ((SECONDS < deadline)); do
        for id in $(visible); do [[ $id != "$main" ]] && { echo "$id"; return; }; done
        sleep 0.2
    done
    echo "no dialog appeared" >&2
    return 1
}
crop_dialog() {  # NAME: the dialog that opens, cropped, then closed with Esc
    local id x y w h
    id=$(dialog)
    sleep 1
    read -r x y w h < <(geometry "$id")
    crop "$1" "$x" "$y" "$w" "$h"
    xdotool key Escape
    sleep 0.5
}
click() {  # X Y in logical pixels of the main window
    xdotool mousemove --window "$main" "$(awk "BEGIN{print int($1*$scale+0.5)}")" \
        "$(awk "BEGIN{print int($2*$scale+0.5)}")" click 1
}

for scale in "${scales[@]}"; do
    QT_SCALE_FACTOR=$scale "${QUORIN_SHOTS_PROGRAM:-$build/quorin-tv-testsite}" >/dev/null 2>&1 &
    portal=$!
    main=$(timeout 30 bash -c 'until xdotool search --all --onlyvisible --pid "$1" --name "^Quorin" 2>/dev/null | head -n 1 | grep .; do sleep 0.1; done' _ "$portal")
    sleep 4  # the title line and the pages load
    read -r x y w h < <(geometry "$main")
    crop "title-$scale.png" "$x" "$y" "$w" "$(awk "BEGIN{print int(24*$scale+0.5)}")"

    # The menu button 图形按钮3 (596,2 19x18); 关于我们 > 关于Quorin by keyboard.
    click $PLACE_MAIN_MENU
    sleep 0.5
    xdotool key Down Down Down Right Return
    crop_dialog "about-$scale.png"
    # The close button 图形按钮1 (666,1 31x21): the exit confirmation.
    click $PLACE_MAIN_CLOSE
    crop_dialog "exit-$scale.png"
    # Ctrl+Shift+M from the title strip: the mini player, the pointer away from it, then on it.
    click 440 10
    sleep 0.5
    xdotool key ctrl+shift+m
    mini=$(dialog)
    xdotool mousemove 0 0
    sleep 3
    read -r x y w h < <(geometry "$mini")
    crop "mini-$scale.png" "$x" "$y" "$w" "$h"
    xdotool mousemove $((x + w / 2)) $((y + h / 2))
    sleep 1
    crop "mini-strip-$scale.png" "$x" "$y" "$w" "$h"
    kill "$portal"
    wait "$portal" 2>/dev/null || true
done

# Side by side, each at its own device size, top-aligned, labelled by scale.
/usr/bin/python3 - "$work" "$out" "${scales[@]}" <<'PY'
import sys
from PIL import Image, ImageDraw
work, out, scales = sys.argv[1], sys.argv[2], sys.argv[3:]
for kind, name in (("title", "title-strip"), ("about", "about-window"), ("exit", "exit-window"),
                   ("mini", "mini-player"), ("mini-strip", "mini-player-strip")):
    shots = [Image.open("%s/%s-%s.png" % (work, kind, s)).convert("RGB") for s in scales]
    vertical = kind == "title"
    gap, label = 12, 16
    if vertical:
        size = (max(i.width for i in shots), sum(i.height + label + gap for i in shots))
    else:
        size = (sum(i.width + gap for i in shots), max(i.height for i in shots) + label)
    sheet = Image.new("RGB", size, (255, 255, 255))
    d = ImageDraw.Draw(sheet)
    at = 0
    for s, shot in zip(scales, shots):
        if vertical:
            d.text((0, at), "x%s  (%dx%d)" % (s, shot.width, shot.height), fill=(0, 0, 0))
            sheet.paste(shot, (0, at + label))
            at += shot.height + label + gap
        else:
            d.text((at, 0), "x%s  (%dx%d)" % (s, shot.width, shot.height), fill=(0, 0, 0))
            sheet.paste(shot, (at, label))
            at += shot.width + gap
    sheet.save("%s/%s.png" % (out, name))
    print("%s/%s.png" % (out, name))

# The two ends of the title strip at each scale, enlarged to the same logical size (six screen
# pixels a logical pixel, each device pixel a sharp block), for looking at the glyphs closely.
rows = []
for s in scales:
    shot = Image.open("%s/title-%s.png" % (work, s)).convert("RGB")
    f = float(s)
    ends = [shot.crop((round(a * f), 0, round(b * f), shot.height)) for a, b in ((0, 70), (565, 698))]
    rows.append([e.resize((round(e.width * 6 / f), round(e.height * 6 / f)), Image.NEAREST) for e in ends])
width = max(r[0].width for r in rows) + 24 + max(r[1].width for r in rows)
sheet = Image.new("RGB", (width, sum(r[0].height + 24 for r in rows)), (255, 255, 255))
d = ImageDraw.Draw(sheet)
at = 0
for s, (left, right) in zip(scales, rows):
    d.text((0, at), "x%s" % s, fill=(0, 0, 0))
    sheet.paste(left, (0, at + 12))
    sheet.paste(right, (width - right.width, at + 12))
    at += left.height + 24
sheet.save("%s/title-strip-ends.png" % out)
print("%s/title-strip-ends.png" % out)
PY
