#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Draws the skin pictures and the application icon of Quorin TV, and writes the skin's palette
for the C++ code (skin_palette.h).

    make_assets.py [--out DIR]     write every picture and the palette into DIR (default:
                                   <repo>/assets)
    make_assets.py --check [DIR] [--places FILE]
                                   parse the written files back and verify them; with a
                                   build's product.env, also that the pictures are cut where
                                   the windows' definitions put their controls

Everything is drawn from code (Debian python3-pil and the WenQuanYi Micro Hei font), so the
output is the same bytes on every run.  BMP and ICO files are written by this script itself;
PIL is only used as a canvas, for text rendering and for the desktop PNG icons.
"""

import argparse
import io
import math
import os
import struct
import sys
import textwrap
import xml.etree.ElementTree as ET

from PIL import Image, ImageDraw, ImageFont

FONT_PATH = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# ----------------------------------------------------------------------------------------------
# Palette of the skin

BORDER = (14, 36, 78)           # 1-px window frame
TITLE_TOP_LINE = (84, 136, 204)  # first row under the frame: a thin gloss line
TITLE_UPPER = ((56, 106, 178), (42, 90, 160))   # upper half of the title strip
TITLE_LOWER = ((30, 74, 142), (20, 56, 116))    # lower half (a soft glossy step)
TITLE_BOTTOM_LINE = (10, 30, 68)
STATUS_TOP_LINE = (58, 106, 174)
STATUS = ((32, 72, 136), (16, 44, 96))
ACCENT = (255, 178, 52)          # warm amber, used sparingly (play symbol, banner line)
ACCENT_DARK = (238, 128, 20)

GLYPH = (222, 234, 250)          # title-strip glyphs, normal state
GLYPH_SHADOW = (8, 26, 62)
GLYPH_DIM = (118, 150, 198)      # the maximise glyph, which has no button
GLYPH_HOVER = (255, 255, 255)
GLYPH_HOVER_SHADOW = (18, 56, 124)
HOVER_BOX = ((96, 152, 226), (50, 104, 186))
HOVER_BORDER = (140, 190, 248)
HOVER_GLOSS = (132, 182, 240)

CLOSE_RED = ((212, 70, 58), (164, 30, 26))
CLOSE_RED_BORDER = (104, 16, 18)
CLOSE_RED_GLOSS = (234, 122, 106)
CLOSE_RED_HOVER = ((242, 108, 92), (206, 54, 44))
CLOSE_RED_HOVER_BORDER = (132, 28, 26)
CLOSE_RED_HOVER_GLOSS = (255, 164, 148)
CLOSE_CROSS_SHADOW = (120, 18, 18)
CLOSE_CROSS_HOVER_SHADOW = (150, 34, 30)

# The exit confirmation's body under the title strip, the two lines of the band above its
# footer, and the footer.
EXIT_BODY = ((236, 244, 253), (212, 228, 248))
EXIT_BAND_LINES = ((172, 198, 232), (240, 246, 254))
EXIT_FOOTER = ((206, 222, 244), (190, 210, 238))

# The title strip of every window, in logical rows from the window's top: the frame (row 0),
# the gloss line, the upper and the lower half of its gradient (first and last row of each),
# the bottom line (its last row).
TITLE_HEIGHT = 22
TITLE_UPPER_ROWS = (2, 11)
TITLE_LOWER_ROWS = (12, 20)

# What the program paints itself in the skin's look (the page dialogs, the mini player's strip)
# it takes from a C++ header this script writes beside the pictures: (type, C++ name, value,
# what it is), the types those of the header.
PALETTE_HEADER = "skin_palette.h"
PALETTE_CONSTANTS = [
    ("Colour", "kBorder", BORDER, "The 1-px window frame."),
    ("Colour", "kTitleTopLine", TITLE_TOP_LINE,
     "The title strip's first row under the frame, a thin gloss line."),
    ("Gradient", "kTitleUpper", TITLE_UPPER,
     "The upper half of the title strip, over kTitleUpperRows."),
    ("Gradient", "kTitleLower", TITLE_LOWER,
     "The lower half of the title strip (a soft glossy step), over kTitleLowerRows."),
    ("Colour", "kTitleBottomLine", TITLE_BOTTOM_LINE, "The title strip's last row."),
    ("int", "kTitleStripHeight", TITLE_HEIGHT,
     "How many rows the title strip takes from the window's top, the frame's included."),
    ("Rows", "kTitleUpperRows", TITLE_UPPER_ROWS, "The rows of the upper half."),
    ("Rows", "kTitleLowerRows", TITLE_LOWER_ROWS, "The rows of the lower half."),
    ("Colour", "kGlyph", GLYPH, "The title strip's glyphs."),
    ("Colour", "kGlyphHover", GLYPH_HOVER, "A glyph under the pointer."),
    ("Gradient", "kHoverBox", HOVER_BOX,
     "The lit box behind a title-strip button under the pointer."),
    ("Colour", "kHoverBorder", HOVER_BORDER, "That box's border."),
    ("Gradient", "kCloseRed", CLOSE_RED, "The close button's red."),
    ("Colour", "kCloseRedBorder", CLOSE_RED_BORDER, "The close button's border."),
    ("Colour", "kAccent", ACCENT,
     "Warm amber, used sparingly: the play symbol, the About window's banner line, a button of "
     "the mini player's strip that is on."),
    ("Gradient", "kExitBody", EXIT_BODY,
     "The exit confirmation's body, from under the title strip to its band."),
    ("Colour", "kExitBandUpper", EXIT_BAND_LINES[0],
     "The upper line of the band above the exit confirmation's footer."),
    ("Colour", "kExitBandLower", EXIT_BAND_LINES[1], "Its lower line."),
    ("Gradient", "kExitFooter", EXIT_FOOTER,
     "The exit confirmation's footer, from under the band to the frame."),
]


# The densities every skin picture is drawn for, in device pixels per logical pixel. A
# picture for density s is named NAME@<s>x (main_background@2x.bmp); density 1 has no suffix.
DENSITIES = (1, 1.5, 2)
SS = 4  # supersampling of the shapes drawn at densities above 1


def dev(v, s):
    """The device pixel edge of logical coordinate v at density s. Qt rounds a widget's scaled
    edges half up the same way, so a picture cut at these edges fills its widget exactly."""
    return int(math.floor(v * s + 0.5))


def picture_name(name, s):
    return name if s == 1 else "%s@%gx" % (name, s)


def cell_box(x, y, w, h, s):
    """The device pixels (a PIL crop box) a control at logical (x, y, w, h) covers at s."""
    return (dev(x, s), dev(y, s), dev(x + w, s), dev(y + h, s))


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def mix(a, b, t=0.5):
    return lerp(a, b, t)


def _along(d, v0, n, s):
    """Where device row (or column) d lies along a gradient over logical v0..v0+n, from 0 to 1."""
    if not n:
        return 0
    return min(1.0, max(0.0, ((d + 0.5) / s - 0.5 - v0) / n))


def vgradient(img, x0, y0, x1, y1, top, bottom, s=1):
    """Fills the inclusive logical box with a vertical gradient from top to bottom."""
    d = ImageDraw.Draw(img)
    for y in range(dev(y0, s), dev(y1 + 1, s)):
        d.line([(dev(x0, s), y), (dev(x1 + 1, s) - 1, y)],
               fill=lerp(top, bottom, _along(y, y0, y1 - y0, s)))


def hgradient(img, x0, y0, x1, y1, left, right, s=1):
    d = ImageDraw.Draw(img)
    for x in range(dev(x0, s), dev(x1 + 1, s)):
        d.line([(x, dev(y0, s)), (x, dev(y1 + 1, s) - 1)],
               fill=lerp(left, right, _along(x, x0, x1 - x0, s)))


def band(img, x0, y0, x1, y1, colour, s=1):
    """Fills logical [x0, x1) x [y0, y1), its edges on device pixels."""
    X0, Y0, X1, Y1 = dev(x0, s), dev(y0, s), dev(x1, s), dev(y1, s)
    if X1 > X0 and Y1 > Y0:
        ImageDraw.Draw(img).rectangle([X0, Y0, X1 - 1, Y1 - 1], fill=colour)


def paste_shape(img, X0, Y0, W, H, draw, fill):
    """Anti-aliased shapes over the device box at (X0, Y0), W x H: draw(d) draws them with
    ImageDraw on a canvas SS times larger; fill is a colour or an RGB image of W x H."""
    big = Image.new("L", (W * SS, H * SS), 0)
    draw(ImageDraw.Draw(big))
    mask = big.resize((W, H), Image.BOX)
    if isinstance(fill, tuple):
        fill = Image.new("RGB", (W, H), fill)
    img.paste(fill, (X0, Y0), mask)


def art(rows):
    """Parses pixel art: a list of equal-length strings; returns {char: [(x, y), ...]}."""
    out = {}
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch != ".":
                out.setdefault(ch, []).append((x, y))
    return out


def put(img, ox, oy, pixels, colour):
    px = img.load()
    for x, y in pixels:
        px[ox + x, oy + y] = colour


class Glyph:
    """A small symbol, drawn at density 1 from hand-set pixels (which read better than any
    shape scaled down that far) and above 1 from shapes: shape(d, T) draws on an ImageDraw,
    where T(x, y) maps the glyph's logical coordinates to the drawing's own."""

    def __init__(self, pixels, shape, size):
        self.pixels, self.shape, self.size = pixels, shape, size

    def draw(self, img, ox, oy, colour, shadow, s=1):
        """At logical (ox, oy), with a drop shadow one logical pixel to the lower right."""
        if s == 1:
            if shadow is not None:
                put(img, ox + 1, oy + 1, self.pixels, shadow)
            put(img, ox, oy, self.pixels, colour)
            return
        X0, Y0 = dev(ox, s), dev(oy, s)
        W, H = int(math.ceil((self.size[0] + 1) * s)) + 1, int(math.ceil((self.size[1] + 1) * s)) + 1
        for offset, fill in ((1, shadow), (0, colour)):
            if fill is None:
                continue
            k = s * SS
            paste_shape(img, X0, Y0, W, H,
                        lambda d, o=offset: self.shape(d, lambda x, y: ((x + o) * k, (y + o) * k), k),
                        fill)


def glyph(img, ox, oy, pixels, colour, shadow):
    """A crisp glyph with a 1-px drop shadow to the lower right."""
    if shadow is not None:
        put(img, ox + 1, oy + 1, pixels, shadow)
    put(img, ox, oy, pixels, colour)


def rounded_box_mask(W, H, radius, inset=0):
    """Draws a rounded rectangle inset from a W x H device box (for paste_shape)."""
    def draw(d):
        d.rounded_rectangle([inset * SS, inset * SS, (W - inset) * SS - 1, (H - inset) * SS - 1],
                            radius=max(0, radius - inset) * SS, fill=255)
    return draw


def bevel_box(img, x0, y0, x1, y1, top, bottom, border, gloss=None, s=1):
    """A box with a 1-px border whose corner pixels are half blended into what lies below,
    so it reads as slightly rounded; optional gloss line along the inner top edge. Above
    density 1 the corners are truly rounded and the lines as thick as a logical pixel."""
    if s != 1:
        X0, Y0, X1, Y1 = dev(x0, s), dev(y0, s), dev(x1 + 1, s), dev(y1 + 1, s)
        W, H = X1 - X0, Y1 - Y0
        bw = max(1, int(s))
        paste_shape(img, X0, Y0, W, H, rounded_box_mask(W, H, 1.25 * s), border)
        inner = Image.new("RGB", (W, H))
        vgradient(inner, 0, bw, W - 1, H - 1 - bw, top, bottom)
        if gloss is not None:
            ImageDraw.Draw(inner).rectangle([0, bw, W - 1, 2 * bw - 1], fill=gloss)
        paste_shape(img, X0, Y0, W, H, rounded_box_mask(W, H, 1.25 * s, bw), inner)
        return
    px = img.load()
    corners = [(x0, y0), (x1, y0), (x0, y1), (x1, y1)]
    under = [px[c] for c in corners]
    vgradient(img, x0 + 1, y0 + 1, x1 - 1, y1 - 1, top, bottom)
    d = ImageDraw.Draw(img)
    d.line([(x0 + 1, y0), (x1 - 1, y0)], fill=border)
    d.line([(x0 + 1, y1), (x1 - 1, y1)], fill=border)
    d.line([(x0, y0 + 1), (x0, y1 - 1)], fill=border)
    d.line([(x1, y0 + 1), (x1, y1 - 1)], fill=border)
    for c, u in zip(corners, under):
        px[c] = mix(u, border)
    if gloss is not None:
        d.line([(x0 + 1, y0 + 1), (x1 - 1, y0 + 1)], fill=gloss)


def font(size):
    return ImageFont.truetype(FONT_PATH, size)


def text(img, xy, string, size, colour, bold=False, anchor="la", s=1):
    """Text at logical xy in a font of `size` logical pixels."""
    d = ImageDraw.Draw(img)
    f = font(int(round(size * s)))
    x, y = int(round(xy[0] * s)), int(round(xy[1] * s))
    d.text((x, y), string, font=f, fill=colour, anchor=anchor)
    # The font has one weight; passes a device pixel apart, over one logical pixel to the
    # right, thicken the stems.
    for dx in range(1, int(round(s)) + 1) if bold else ():
        d.text((x + dx, y), string, font=f, fill=colour, anchor=anchor)


# ----------------------------------------------------------------------------------------------
# Pixel glyphs of the title strip (drawn on 19x18 button cells and a 31x21 close cell)

CHAT_ART = art([
    "...................",
    "...................",
    "...................",
    ".....##########....",
    "....############...",
    "...##############..",
    "...##############..",
    "...##..##..##..##..",
    "...##..##..##..##..",
    "...##############..",
    "...##############..",
    "....############...",
    ".....##########....",
    ".....###...........",
    ".....##............",
    ".....#.............",
    "...................",
    "...................",
])["#"]

MENU_ART = art([
    "...................",
    "...................",
    "...................",
    "...................",
    "...................",
    "...................",
    "...................",
    ".....#########.....",
    "......#######......",
    ".......#####.......",
    "........###........",
    ".........#.........",
    "...................",
    "...................",
    "...................",
    "...................",
    "...................",
    "...................",
])["#"]

MINIMIZE_ART = art([
    "...................",
    "...................",
    "...................",
    "...................",
    "...................",
    "...................",
    "...................",
    "...................",
    "...................",
    "...................",
    "...................",
    "...................",
    ".....#########.....",
    ".....#########.....",
    "...................",
    "...................",
    "...................",
    "...................",
])["#"]

MAXIMIZE_ART = art([
    "...................",
    "...................",
    "...................",
    "...................",
    ".....#########.....",
    ".....#########.....",
    ".....#.......#.....",
    ".....#.......#.....",
    ".....#.......#.....",
    ".....#.......#.....",
    ".....#.......#.....",
    ".....#.......#.....",
    ".....#########.....",
    "...................",
    "...................",
    "...................",
    "...................",
    "...................",
])["#"]


def cross_pixels(n):
    """An n x n diagonal cross built from 2x2 steps: symmetric under mirror and rotation."""
    pts = set()
    for i in range(n - 1):
        for dx in (0, 1):
            for dy in (0, 1):
                pts.add((i + dx, i + dy))
                pts.add((n - 1 - i - dx, i + dy))
    return sorted(pts)


CROSS = cross_pixels(9)

# Five pixels wide with a free column on each side, so the title text, which starts at x = 8,
# keeps two pixels of room from it.
TITLE_LOGO = art([
    ".#.#.",
    "..#..",
    ".###.",
    "#111#",
    "#222#",
    "#333#",
    ".###.",
])
TITLE_LOGO_AT = (2, 8)

SPEAKER = art([
    "....#.......",
    "...##.......",
    "..###...#...",
    "#####....#..",
    "#####.#..#..",
    "#####.#..#..",
    "#####.#..#..",
    "#####....#..",
    "..###...#...",
    "...##.......",
    "....#.......",
])["#"]




# The same symbols as shapes, for densities above 1. Coordinates are logical pixels of the
# glyph's cell, with the pixel art's pixel (c, r) covering [c, c + 1) x [r, r + 1).

def _box(T, x0, y0, x1, y1):
    a, b = T(x0, y0)
    c, d = T(x1, y1)
    return [a, b, c - 1, d - 1]


def chat_shape(d, T, k):
    d.rounded_rectangle(_box(T, 3, 3, 17, 13), radius=2.5 * k, fill=255)
    d.polygon([T(5, 12), T(8.6, 12), T(5, 16.2)], fill=255)
    for cx in (6, 10, 14):  # three dots cut out of the bubble
        d.ellipse(_box(T, cx - 1.05, 6.95, cx + 1.05, 9.05), fill=0)


def menu_shape(d, T, k):
    d.polygon([T(5, 7), T(14, 7), T(9.5, 12)], fill=255)


def minimize_shape(d, T, k):
    d.rectangle(_box(T, 5, 12, 14, 14), fill=255)


def maximize_shape(d, T, k):
    d.rectangle(_box(T, 5, 4, 14, 13), fill=255)
    d.rectangle(_box(T, 6, 6, 13, 12), fill=0)


def cross_shape(d, T, k):
    n = 9  # the two diagonals of a 9 x 9 box, as wide across as the pixel art's 2-px steps
    d.polygon([T(0, 0), T(1, 0), T(n, n - 1), T(n, n), T(n - 1, n), T(0, 1)], fill=255)
    d.polygon([T(n, 0), T(n - 1, 0), T(0, n - 1), T(0, n), T(1, n), T(n, 1)], fill=255)


def speaker_shape(d, T, k):
    d.polygon([T(0, 3), T(2, 3), T(5, 0), T(5, 11), T(2, 8), T(0, 8)], fill=255)
    for radius, sweep in ((2.5, 38), (5.5, 48)):  # two sound waves, one pixel wide
        x, y = T(4, 5.5)
        r = (radius + 0.5) * k
        d.arc([x - r, y - r, x + r, y + r], -sweep, sweep, fill=255, width=int(round(k)))


CHAT = Glyph(CHAT_ART, chat_shape, (19, 18))
MENU = Glyph(MENU_ART, menu_shape, (19, 18))
MINIMIZE = Glyph(MINIMIZE_ART, minimize_shape, (19, 18))
MAXIMIZE = Glyph(MAXIMIZE_ART, maximize_shape, (19, 18))
CROSS_GLYPH = Glyph(CROSS, cross_shape, (9, 9))
SPEAKER_GLYPH = Glyph(SPEAKER, speaker_shape, (12, 11))


def title_logo(img, s=1):
    """The small TV mark at the left end of the main window's title strip."""
    ox, oy = TITLE_LOGO_AT
    body = (170, 206, 246)
    screen = ((255, 204, 96), ACCENT, ACCENT_DARK)
    if s == 1:
        put(img, ox, oy, TITLE_LOGO["#"], body)
        for i, colour in enumerate(screen):
            put(img, ox, oy, TITLE_LOGO[str(i + 1)], colour)
        return
    X0, Y0 = dev(ox, s), dev(oy, s)
    W, H = dev(ox + 5, s) - X0, dev(oy + 7, s) - Y0
    k = s * SS
    T = lambda x, y: (x * k, y * k)

    def cabinet(d):
        d.rounded_rectangle(_box(T, 0, 2, 5, 7), radius=1.1 * k, fill=255)
        for tip in (0.9, 4.1):  # antennas from the cabinet's top centre
            d.line([T(2.5, 2.4), T(tip, 0.5)], fill=255, width=int(round(0.9 * k)))

    paste_shape(img, X0, Y0, W, H, cabinet, body)
    sx0, sy0, sx1, sy1 = dev(ox + 1, s), dev(oy + 3, s), dev(ox + 4, s), dev(oy + 6, s)
    glass = Image.new("RGB", (sx1 - sx0, sy1 - sy0))
    vgradient(glass, 0, 0, glass.width - 1, glass.height - 1, screen[0], screen[2])
    img.paste(glass, (sx0, sy0))


# ----------------------------------------------------------------------------------------------
# Shared window parts

def logical_at(d, s):
    """The logical pixel whose device span [dev(v), dev(v + 1)) holds device pixel d."""
    v = int(d // s)
    while dev(v + 1, s) <= d:
        v += 1
    while dev(v, s) > d:
        v -= 1
    return v


def title_row_colour(y, s=1):
    """Colour of device row y of every window's title strip (logical row 0 is the frame)."""
    row = logical_at(y, s)
    if row == 0:
        return BORDER
    if row == 1:
        return TITLE_TOP_LINE
    (upper0, upper1), (lower0, lower1) = TITLE_UPPER_ROWS, TITLE_LOWER_ROWS
    if row <= upper1:
        return lerp(TITLE_UPPER[0], TITLE_UPPER[1], _along(y, upper0, upper1 - upper0, s))
    if row <= lower1:
        return lerp(TITLE_LOWER[0], TITLE_LOWER[1], _along(y, lower0, lower1 - lower0, s))
    return TITLE_BOTTOM_LINE


def title_strip(img, s=1):
    d = ImageDraw.Draw(img)
    for y in range(dev(TITLE_HEIGHT, s)):
        d.line([(0, y), (img.width - 1, y)], fill=title_row_colour(y, s))


def frame(img, right=None, s=1):
    """The 1-px window frame; `right` is the column of the right edge (default: last column)."""
    w, h = round(img.width / s), round(img.height / s)
    right = w - 1 if right is None else right
    band(img, 0, 0, w, 1, BORDER, s)
    band(img, 0, h - 1, w, h, BORDER, s)
    band(img, 0, 0, 1, h, BORDER, s)
    band(img, right, 0, w, h, BORDER, s)


def red_close(img, ox, oy, hover, s=1):
    """The 31x21 close cell: white cross on red."""
    if hover:
        bevel_box(img, ox, oy, ox + 30, oy + 20, *CLOSE_RED_HOVER, CLOSE_RED_HOVER_BORDER,
                  CLOSE_RED_HOVER_GLOSS, s=s)
        CROSS_GLYPH.draw(img, ox + 11, oy + 6, (255, 255, 255), CLOSE_CROSS_HOVER_SHADOW, s)
    else:
        bevel_box(img, ox, oy, ox + 30, oy + 20, *CLOSE_RED, CLOSE_RED_BORDER, CLOSE_RED_GLOSS, s=s)
        CROSS_GLYPH.draw(img, ox + 11, oy + 6, (255, 255, 255), CLOSE_CROSS_SHADOW, s)


def small_button(img, ox, oy, symbol, hover, s=1):
    """A 19x18 title-strip button cell; normal is the bare glyph, hover adds a lit box."""
    if hover:
        bevel_box(img, ox, oy, ox + 18, oy + 17, *HOVER_BOX, HOVER_BORDER, HOVER_GLOSS, s=s)
        symbol.draw(img, ox, oy, GLYPH_HOVER, GLYPH_HOVER_SHADOW, s)
    else:
        symbol.draw(img, ox, oy, GLYPH, GLYPH_SHADOW, s)


# ----------------------------------------------------------------------------------------------
# The application icon (vector shapes, drawn 8x larger and area-averaged down)

def _rgrad(size, box, top, bottom):
    layer = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    x0, y0, x1, y1 = box
    n = max(1, y1 - y0)
    for y in range(y0, y1 + 1):
        d.line([(x0, y), (x1, y)], fill=lerp(top, bottom, (y - y0) / n) + (255,))
    return layer


def draw_icon(n):
    """The icon at n x n pixels, RGBA: a blue TV set with an amber play symbol."""
    if n == 16:
        return draw_icon_16()
    S = 8
    W = n * S
    canvas = Image.new("RGBA", (W, W), (0, 0, 0, 0))

    def snap(f):  # a fraction of the icon size, snapped to the pixel grid
        return int(round(f * n)) * S

    def paint(shape, box, top, bottom, **kw):
        """Fills a shape with a vertical gradient spanning the shape's own height."""
        mask = Image.new("L", (W, W), 0)
        getattr(ImageDraw.Draw(mask), shape)(box, fill=255, **kw)
        ys = [p[1] for p in box] if shape == "polygon" else [box[1], box[3]]
        canvas.paste(_rgrad((W, W), (0, min(ys), W - 1, max(ys)), top, bottom), (0, 0), mask)

    line_w = max(1, int(round(n / 22))) * S
    outline = max(1, int(round(n / 36))) * S

    bx0, bx1 = snap(0.03), W - snap(0.03) - 1
    by0, by1 = snap(0.27), W - snap(0.12) - 1
    radius = max(2 * S, snap(0.15))

    # antennas
    d = ImageDraw.Draw(canvas)
    apex = (W // 2, by0 + line_w)
    tips = [(snap(0.26), snap(0.05) + line_w), (W - snap(0.22), snap(0.02) + line_w)]
    if n >= 32:
        for tip in tips:
            d.line([apex, tip], fill=(16, 46, 100, 255), width=line_w + 2 * S)
    for tip in tips:
        d.line([apex, tip], fill=(196, 218, 246, 255) if n >= 32 else (112, 152, 208, 255), width=line_w)
    if n >= 32:
        r = max(S * 3 // 2, snap(0.045))
        for tx, ty in tips:
            d.ellipse([tx - r - S // 2, ty - r - S // 2, tx + r + S // 2, ty + r + S // 2],
                      fill=(16, 46, 100, 255))
            d.ellipse([tx - r, ty - r, tx + r, ty + r], fill=ACCENT + (255,))

    # feet
    fw = max(2 * S, snap(0.16))
    fy0, fy1 = by1 - radius, min(W - 1, by1 + max(S, snap(0.08)))
    for fx in (snap(0.20), W - snap(0.20) - fw):
        paint("rounded_rectangle", [fx, fy0, fx + fw - 1, fy1], (24, 60, 124), (10, 30, 72),
              radius=max(S // 2, fw // 4))

    # cabinet: dark outline, blue bezel
    paint("rounded_rectangle", [bx0, by0, bx1, by1], (12, 38, 86), (8, 26, 62), radius=radius)
    paint("rounded_rectangle", [bx0 + outline, by0 + outline, bx1 - outline, by1 - outline],
          (104, 170, 242), (28, 86, 180), radius=max(S, radius - outline))

    # screen
    bezel = max(2 * S, snap(0.085))
    sx0, sy0, sx1, sy1 = bx0 + bezel, by0 + bezel, bx1 - bezel, by1 - bezel
    sr = max(S, radius - bezel + S)
    if n >= 32:
        paint("rounded_rectangle", [sx0 - outline, sy0 - outline, sx1 + outline, sy1 + outline],
              (14, 44, 100), (14, 44, 100), radius=sr + outline)
    paint("rounded_rectangle", [sx0, sy0, sx1, sy1], (30, 70, 138), (6, 20, 54), radius=sr)
    if n >= 32:  # soft diagonal sheen across the upper-left of the screen
        sheen = Image.new("L", (W, W), 0)
        ImageDraw.Draw(sheen).polygon(
            [(sx0, sy0), (sx0 + (sx1 - sx0) * 6 // 10, sy0), (sx0, sy0 + (sy1 - sy0) * 7 // 10)],
            fill=255)
        clip = Image.new("L", (W, W), 0)
        ImageDraw.Draw(clip).rounded_rectangle([sx0, sy0, sx1, sy1], fill=255, radius=sr)
        sheen = Image.composite(sheen, Image.new("L", (W, W), 0), clip).point(lambda v: v * 28 // 255)
        canvas.paste(Image.new("RGBA", (W, W), (255, 255, 255, 255)), (0, 0), sheen)

    # play symbol
    sh = sy1 - sy0
    th = max(4 * S, (sh * (6 if n >= 32 else 8) // 10) // S * S)
    tw = th * 7 // 8
    cx = (sx0 + sx1) // 2 + tw // 8
    cy = (sy0 + sy1) // 2
    tri = [(cx - tw // 2, cy - th // 2), (cx + tw // 2, cy), (cx - tw // 2, cy + th // 2)]
    paint("polygon", tri, (255, 206, 96), ACCENT_DARK)

    small = canvas.convert("RGBa").resize((n, n), Image.BOX).convert("RGBA")
    return small


def icon_svg():
    """The icon as SVG, for the desktop's scalable size: draw_icon's shapes at 256 px, unsnapped
    gradients and edges left to the renderer."""
    n = W = 256

    def snap(f):
        return int(round(f * n))

    def hexc(c):
        return "#%02x%02x%02x" % c[:3]

    defs, body = [], []

    def gradient(top, bottom):
        gid = "g%d" % len(defs)
        defs.append('<linearGradient id="%s" x1="0" y1="0" x2="0" y2="1">'
                    '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
                    '</linearGradient>' % (gid, hexc(top), hexc(bottom)))
        return "url(#%s)" % gid

    def rrect(x0, y0, x1, y1, r, fill, extra=""):
        body.append('<rect x="%d" y="%d" width="%d" height="%d" rx="%d" fill="%s"%s/>'
                    % (x0, y0, x1 - x0 + 1, y1 - y0 + 1, r, fill, extra))

    line_w = max(1, int(round(n / 22)))
    outline = max(1, int(round(n / 36)))
    bx0, bx1 = snap(0.03), W - snap(0.03) - 1
    by0, by1 = snap(0.27), W - snap(0.12) - 1
    radius = max(2, snap(0.15))
    apex = (W // 2, by0 + line_w)
    tips = [(snap(0.26), snap(0.05) + line_w), (W - snap(0.22), snap(0.02) + line_w)]
    for width, colour in ((line_w + 2, (16, 46, 100)), (line_w, (196, 218, 246))):
        for tx, ty in tips:
            body.append('<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="%s" stroke-width="%d"/>'
                        % (apex + (tx, ty) + (hexc(colour), width)))
    r = max(1, snap(0.045))
    for tx, ty in tips:
        body.append('<circle cx="%d" cy="%d" r="%g" fill="%s"/>' % (tx, ty, r + 0.5, hexc((16, 46, 100))))
        body.append('<circle cx="%d" cy="%d" r="%d" fill="%s"/>' % (tx, ty, r, hexc(ACCENT)))
    fw = max(2, snap(0.16))
    fy0, fy1 = by1 - radius, min(W - 1, by1 + max(1, snap(0.08)))
    for fx in (snap(0.20), W - snap(0.20) - fw):
        rrect(fx, fy0, fx + fw - 1, fy1, max(1, fw // 4), gradient((24, 60, 124), (10, 30, 72)))
    rrect(bx0, by0, bx1, by1, radius, gradient((12, 38, 86), (8, 26, 62)))
    rrect(bx0 + outline, by0 + outline, bx1 - outline, by1 - outline, max(1, radius - outline),
          gradient((104, 170, 242), (28, 86, 180)))
    bezel = max(2, snap(0.085))
    sx0, sy0, sx1, sy1 = bx0 + bezel, by0 + bezel, bx1 - bezel, by1 - bezel
    sr = max(1, radius - bezel + 1)
    rrect(sx0 - outline, sy0 - outline, sx1 + outline, sy1 + outline, sr + outline, hexc((14, 44, 100)))
    rrect(sx0, sy0, sx1, sy1, sr, gradient((30, 70, 138), (6, 20, 54)))
    defs.append('<clipPath id="screen"><rect x="%d" y="%d" width="%d" height="%d" rx="%d"/></clipPath>'
                % (sx0, sy0, sx1 - sx0 + 1, sy1 - sy0 + 1, sr))
    body.append('<polygon points="%d,%d %d,%d %d,%d" fill="#ffffff" fill-opacity="%.3f" clip-path="url(#screen)"/>'
                % (sx0, sy0, sx0 + (sx1 - sx0) * 6 // 10, sy0, sx0, sy0 + (sy1 - sy0) * 7 // 10, 28 / 255))
    th = max(4, (sy1 - sy0) * 6 // 10)
    tw = th * 7 // 8
    cx, cy = (sx0 + sx1) // 2 + tw // 8, (sy0 + sy1) // 2
    body.append('<polygon points="%d,%d %d,%d %d,%d" fill="%s"/>'
                % (cx - tw // 2, cy - th // 2, cx + tw // 2, cy, cx - tw // 2, cy + th // 2,
                   gradient((255, 206, 96), ACCENT_DARK)))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">\n'
            '<defs>\n%s\n</defs>\n%s\n</svg>\n' % ("\n".join(defs), "\n".join(body))).encode()


ICON_16 = [  # hand-set pixels for the smallest size, where shapes cannot be scaled down cleanly
    "...A........A...",
    "....l......l....",
    ".....l....l.....",
    "......l..l......",
    ".OOOOOOOOOOOOOO.",
    "OBBBBBBBBBBBBBBO",
    "OBSSSSSSSSSSSSBO",
    "OBSSSSPPSSSSSSBO",
    "OBSSSSPPPSSSSSBO",
    "OBSSSSPPPPSSSSBO",
    "OBSSSSPPPSSSSSBO",
    "OBSSSSPPSSSSSSBO",
    "OBSSSSSSSSSSSSBO",
    "OBBBBBBBBBBBBBBO",
    ".OOOOOOOOOOOOOO.",
    "..ff........ff..",
]


def draw_icon_16():
    img = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    px = img.load()
    for y, row in enumerate(ICON_16):
        for x, ch in enumerate(row):
            colour = {
                "A": ACCENT,
                "l": (112, 152, 208),
                "O": (12, 38, 86),
                "f": (12, 38, 86),
                "B": lerp((112, 178, 246), (36, 96, 192), (y - 5) / 8),
                "S": lerp((36, 80, 150), (8, 24, 62), (y - 6) / 6),
                "P": lerp((255, 206, 96), ACCENT_DARK, (y - 7) / 4),
            }.get(ch)
            if colour is not None:
                px[x, y] = colour + (255,)
    return img


ICON_SIZES_32 = (16, 24, 32, 48, 64, 72, 96, 128)
ICON_SIZES_LOW = (16, 24, 32, 48)
# The desktop's icon theme also takes the 256-px size, which docks use on screens of density 2.
HICOLOR_SIZES = ICON_SIZES_32 + (256,)
SCALABLE_ICON = "icons/hicolor/scalable/apps/quorin-tv.svg"


def _palette_image(rgba, colours):
    """Maps the opaque pixels of an RGBA image onto a palette of `colours` entries whose
    entry 0 is black (the colour under transparent pixels).  Returns (indices, palette)."""
    opaque = [p[:3] for p in rgba.getdata() if p[3] >= 128]
    # The amber play symbol covers few pixels; a plain median cut over a 16-colour budget would
    # spend nothing on it and turn it grey.  Reserve its three shades and cut the blues.
    warm = [(255, 204, 96), ACCENT, ACCENT_DARK]
    cool = [c for c in opaque if c[0] - c[2] <= 90]
    budget = colours - 1 - len(warm)
    strip = Image.new("RGB", (len(cool), 1))
    strip.putdata(cool)
    q = strip.quantize(colors=budget, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    pal = q.getpalette()[: 3 * budget]
    pal = [0, 0, 0] + pal + [0] * (3 * budget - len(pal)) + [v for c in warm for v in c]
    pimg = Image.new("P", (1, 1))
    pimg.putpalette(pal + [0] * (768 - len(pal)))
    rgb = Image.new("RGB", rgba.size, (0, 0, 0))
    rgb.paste(rgba.convert("RGB"), (0, 0), rgba.getchannel("A").point(lambda a: 255 if a >= 128 else 0))
    idx = rgb.quantize(palette=pimg, dither=Image.Dither.NONE)
    alpha = list(rgba.getchannel("A").getdata())
    indices = [0 if a < 128 else i for i, a in zip(idx.getdata(), alpha)]
    palette = [tuple(pal[3 * i: 3 * i + 3]) for i in range(colours)]
    return indices, palette


def _and_mask(alpha, n):
    stride = ((n + 31) // 32) * 4
    out = bytearray()
    for y in range(n - 1, -1, -1):
        row = bytearray(stride)
        for x in range(n):
            if alpha[y * n + x] < 128:
                row[x >> 3] |= 0x80 >> (x & 7)
        out += row
    return bytes(out)


def _dib(rgba, bpp):
    n = rgba.width
    alpha = list(rgba.getchannel("A").getdata())
    xor = bytearray()
    pal_bytes = b""
    if bpp == 32:
        pix = list(rgba.getdata())
        for y in range(n - 1, -1, -1):
            for r, g, b, a in pix[y * n: (y + 1) * n]:
                xor += bytes((b, g, r, a))
    else:
        colours = 1 << bpp
        indices, palette = _palette_image(rgba, colours)
        pal_bytes = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
        stride = ((n * bpp + 31) // 32) * 4
        for y in range(n - 1, -1, -1):
            row = bytearray(stride)
            for x in range(n):
                i = indices[y * n + x]
                if bpp == 8:
                    row[x] = i
                else:
                    row[x >> 1] |= i << (4 if x % 2 == 0 else 0)
            xor += row
    mask = _and_mask(alpha, n)
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, bpp, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + pal_bytes + bytes(xor) + mask


def icon_entries():
    drawings = {n: draw_icon(n) for n in HICOLOR_SIZES}
    entries = [(n, 4) for n in ICON_SIZES_LOW] + [(n, 8) for n in ICON_SIZES_LOW] + \
              [(n, 32) for n in ICON_SIZES_32]
    return drawings, entries


def build_ico(drawings, entries):
    blobs = [_dib(drawings[n], bpp) for n, bpp in entries]
    out = bytearray(struct.pack("<HHH", 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for (n, bpp), blob in zip(entries, blobs):
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 16 if bpp == 4 else 0, 0, 1, bpp,
                           len(blob), offset)
        offset += len(blob)
    for blob in blobs:
        out += blob
    return bytes(out)


# ----------------------------------------------------------------------------------------------
# BMP writer

def bmp_bytes(img):
    """24-bit BMP for RGB images, 8-bit palette BMP for P images; bottom-up rows."""
    w, h = img.size
    if img.mode == "P":
        bpp = 8
        pal = img.getpalette()
        pal = (pal + [0] * 768)[:768]  # always a full 256-entry table
        ncol = 256
        pal_bytes = b"".join(bytes((pal[3 * i + 2], pal[3 * i + 1], pal[3 * i], 0)) for i in range(ncol))
        stride = (w + 3) & ~3
        data = img.tobytes()
        rows = [data[y * w:(y + 1) * w] + b"\0" * (stride - w) for y in range(h - 1, -1, -1)]
    else:
        img = img.convert("RGB")
        bpp = 24
        ncol = 0
        pal_bytes = b""
        stride = (w * 3 + 3) & ~3
        data = img.tobytes("raw", "BGR")
        rows = [data[y * w * 3:(y + 1) * w * 3] + b"\0" * (stride - w * 3) for y in range(h - 1, -1, -1)]
    pixels = b"".join(rows)
    offset = 14 + 40 + len(pal_bytes)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bpp, 0, len(pixels), 3780, 3780, ncol, 0)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return head + info + pal_bytes + pixels


def to_palette(img):
    """An RGB picture with at most 256 colours as an exact palette image (sorted entries)."""
    colours = sorted(set(img.getdata()))
    if len(colours) > 256:
        raise ValueError("%d colours do not fit a palette" % len(colours))
    index = {c: i for i, c in enumerate(colours)}
    p = Image.new("P", img.size)
    flat = []
    for c in colours:
        flat += c
    p.putpalette(flat)  # exactly len(colours) entries
    p.putdata([index[c] for c in img.getdata()])
    return p


# ----------------------------------------------------------------------------------------------
# Main window

MAIN_SIZE = (698, 498)
MAIN_BUTTONS = {  # name: (x, y, glyph or None for the red close cell)
    "home": (575, 2, CHAT),
    "menu": (596, 2, MENU),
    "minimize": (622, 2, MINIMIZE),
    "close": (666, 1, None),
}
BUTTON_SIZES = {"home": (19, 18), "menu": (19, 18), "minimize": (19, 18), "close": (31, 21)}


def window_canvas(size, s, colour):
    return Image.new("RGB", (dev(size[0], s), dev(size[1], s)), colour)


def main_base(s):
    """The main window without any button glyph (buttons are cut from this)."""
    img = window_canvas(MAIN_SIZE, s, (0, 0, 0))
    title_strip(img, s)
    # status strip
    band(img, 0, 466, 698, 467, STATUS_TOP_LINE, s)
    vgradient(img, 0, 467, 697, 496, *STATUS, s=s)
    frame(img, s=s)
    return img


def main_pictures(s):
    """Every picture is drawn where it sits in the window and cut out at the device pixels its
    control covers, so the normal ones are the background's own pixels at every density."""
    base = main_base(s)
    pics = {}
    for name, (x, y, symbol) in MAIN_BUTTONS.items():
        w, h = BUTTON_SIZES[name]
        for state in ("normal", "hover"):
            canvas = base.copy()
            if symbol is None:
                red_close(canvas, x, y, state == "hover", s)
            else:
                small_button(canvas, x, y, symbol, state == "hover", s)
            pics["%s_%s" % (name, state)] = canvas.crop(cell_box(x, y, w, h, s))
    bg = base.copy()
    for name, (x, y, _) in MAIN_BUTTONS.items():
        bg.paste(pics[name + "_normal"], (dev(x, s), dev(y, s)))
    # the maximise position has no button: a dimmed glyph only
    MAXIMIZE.draw(bg, 644, 2, GLYPH_DIM, GLYPH_SHADOW, s)
    title_logo(bg, s)
    # a speaker in front of the notice text
    SPEAKER_GLYPH.draw(bg, 80, 479, (160, 198, 244), (10, 30, 70), s)
    pics["main_background"] = bg
    return pics


# ----------------------------------------------------------------------------------------------
# About window

ABOUT_SIZE = (382, 270)
ABOUT_CLOSE = (350, 1)
ABOUT_OK = (298, 243)
ABOUT_BANNER_END = 91       # last row of the banner art
ABOUT_PANEL = (6, 167, 375, 235)
ABOUT_FOOT = 237


def about_base(s):
    img = window_canvas(ABOUT_SIZE, s, (255, 255, 255))
    title_strip(img, s)
    # banner
    vgradient(img, 0, 22, 381, ABOUT_BANNER_END - 2, (40, 98, 178), (16, 52, 114), s)
    # faint light arcs on the right for depth (hard-edged bands, no blur)
    arcs = Image.new("L", img.size, 0)
    ad = ImageDraw.Draw(arcs)
    for r, v in ((150, 12), (116, 10), (84, 8)):
        ad.ellipse([dev(382 - r, s), dev(120 - 2 * r, s), dev(382 + r * 2, s), dev(120 + r // 2, s)],
                   fill=v)
    clip = Image.new("L", img.size, 0)
    band(clip, 1, 22, 381, ABOUT_BANNER_END - 1, 255, s)
    arcs = Image.composite(arcs, Image.new("L", img.size, 0), clip)
    img.paste(Image.new("RGB", img.size, (255, 255, 255)), (0, 0), arcs)
    # amber hairline under the banner, fading out to the right
    hgradient(img, 0, ABOUT_BANNER_END - 1, 381, ABOUT_BANNER_END - 1, ACCENT, (30, 76, 150), s)
    band(img, 0, ABOUT_BANNER_END, 382, ABOUT_BANNER_END + 1, (12, 40, 92), s)
    # light body for the blue labels
    vgradient(img, 0, ABOUT_BANNER_END + 1, 381, ABOUT_FOOT - 1, (240, 246, 254), (250, 252, 255), s)
    # white panel around the edit box
    x0, y0, x1, y1 = ABOUT_PANEL
    bevel_box(img, x0, y0, x1, y1, (255, 255, 255), (255, 255, 255), (196, 212, 234), s=s)
    # footer band with the OK button
    band(img, 0, ABOUT_FOOT, 382, ABOUT_FOOT + 1, (196, 212, 234), s)
    band(img, 0, ABOUT_FOOT + 1, 382, ABOUT_FOOT + 2, (255, 255, 255), s)
    vgradient(img, 0, ABOUT_FOOT + 2, 381, 268, (234, 241, 251), (214, 226, 244), s)
    frame(img, s=s)
    # banner art: logo mark and product name
    logo = draw_icon(dev(60, s))
    img.paste(logo, (dev(14, s), dev(26, s)), logo)
    text(img, (84, 31), "Quorin网络电视", 26, (255, 255, 255), bold=True, s=s)
    text(img, (86, 66), "海量频道 · 高清直播 · 流畅点播", 12, (176, 206, 244), s=s)
    return img


def ok_button(bg, hover, s):
    x, y = ABOUT_OK
    canvas = bg.copy()
    if hover:
        bevel_box(canvas, x, y, x + 68, y + 20, (104, 166, 240), (52, 112, 204), (30, 76, 156),
                  (150, 198, 255), s=s)
    else:
        bevel_box(canvas, x, y, x + 68, y + 20, (70, 134, 214), (30, 86, 172), (18, 56, 126),
                  (118, 172, 236), s=s)
    f = font(int(round(13 * s)))
    d = ImageDraw.Draw(canvas)
    cx, cy = dev(x, s) + int(round(34 * s)), dev(y, s) + int(round(10 * s))
    shadow = max(1, int(round(s)))
    d.text((cx + shadow, cy + shadow), "确定", font=f, fill=(10, 36, 90), anchor="mm")
    d.text((cx, cy), "确定", font=f, fill=(255, 255, 255), anchor="mm")
    return canvas.crop(cell_box(x, y, 69, 21, s))


def about_pictures(close_normal, s):
    base = about_base(s)
    pics = {"ok_normal": ok_button(base, False, s), "ok_hover": ok_button(base, True, s)}
    bg = base.copy()
    bg.paste(close_normal, (dev(ABOUT_CLOSE[0], s), dev(ABOUT_CLOSE[1], s)))
    bg.paste(pics["ok_normal"], (dev(ABOUT_OK[0], s), dev(ABOUT_OK[1], s)))
    pics["about_background"] = bg
    return pics


# ----------------------------------------------------------------------------------------------
# Exit confirmation window

EXIT_SIZE = (340, 204)   # one column wider than the 339-px window; the last column is cut
EXIT_RIGHT = 338         # the visible right edge
EXIT_CLOSE = (307, 0)
EXIT_BAND = 150
EXIT_BUTTON_Y = 120
EXIT_ICON = (36, 78, 28)  # x, y, size of the question badge left of the message


def question_badge(size):
    S = 8
    W = size * S
    layer = Image.new("RGBA", (W, W), (0, 0, 0, 0))
    mask = Image.new("L", (W, W), 0)
    ImageDraw.Draw(mask).ellipse([0, 0, W - 1, W - 1], fill=255)
    layer.paste(_rgrad((W, W), (0, 0, W - 1, W - 1), (20, 60, 130), (20, 60, 130)), (0, 0), mask)
    ring = max(S, size * S // 28)  # one pixel at 28 px, as thick in logical pixels above
    mask = Image.new("L", (W, W), 0)
    ImageDraw.Draw(mask).ellipse([ring, ring, W - 1 - ring, W - 1 - ring], fill=255)
    layer.paste(_rgrad((W, W), (0, ring, W - 1, W - 1 - ring), (110, 176, 246), (32, 96, 196)),
                (0, 0), mask)
    d = ImageDraw.Draw(layer)
    f = ImageFont.truetype(FONT_PATH, int(size * 0.82) * S, index=0)
    step = size * S // 56  # S / 2 at 28 px
    for dx in range(0, 3 * step + 1, step):  # heavier stem
        d.text((W // 2 + dx - step, W // 2 + step), "?", font=f, fill=(255, 255, 255, 255), anchor="mm")
    return layer.convert("RGBa").resize((size, size), Image.BOX).convert("RGBA")


def exit_base(s):
    img = window_canvas(EXIT_SIZE, s, (0, 0, 0))
    w = EXIT_SIZE[0]
    title_strip(img, s)
    vgradient(img, 0, TITLE_HEIGHT, w - 1, EXIT_BAND - 1, *EXIT_BODY, s)
    band(img, 0, EXIT_BAND, w, EXIT_BAND + 1, EXIT_BAND_LINES[0], s)
    band(img, 0, EXIT_BAND + 1, w, EXIT_BAND + 2, EXIT_BAND_LINES[1], s)
    vgradient(img, 0, EXIT_BAND + 2, w - 1, EXIT_SIZE[1] - 2, *EXIT_FOOTER, s)
    frame(img, right=EXIT_RIGHT, s=s)
    return img


def exit_pictures(close_hover, s):
    base = exit_base(s)
    x, y = EXIT_CLOSE
    box = cell_box(x, y, 32, 22, s)
    canvas = base.copy()
    CROSS_GLYPH.draw(canvas, x + 11, y + 7, GLYPH, GLYPH_SHADOW, s)
    normal = canvas.crop(box)
    canvas = base.copy()
    canvas.paste(close_hover, (dev(x, s), dev(y + 1, s)))
    hover = canvas.crop(box)
    bg = base.copy()
    bx, by, bs = EXIT_ICON
    X, Y, size = dev(bx, s), dev(by, s), dev(bs, s)
    badge = question_badge(size)
    bg.paste(badge, (X, Y), badge)
    # keep the strip and body colours exact; only the badge's own shading may be reduced
    region_box = (X, Y, X + size, Y + size)
    masked = bg.copy()
    masked.paste(bg.getpixel((X - 1, Y)), region_box)
    fixed = set(masked.getdata()) | set(normal.getdata())
    region = bg.crop(region_box)
    if len(set(region.getdata()) - fixed) > 256 - len(fixed):
        reduced = region.quantize(colors=256 - len(fixed), method=Image.Quantize.MEDIANCUT,
                                  dither=Image.Dither.NONE).convert("RGB")
        region.putdata([c if c in fixed else r for c, r in zip(region.getdata(), reduced.getdata())])
        bg.paste(region, region_box)
    bg.paste(normal, box[:2])
    pal = to_palette(bg)
    face = button_face(bg, s)
    return {"exit_background": pal, "exit_close_normal": normal, "exit_close_hover": hover,
            "button_face": face}


def button_face(exit_bg, s):
    """71x23 light push-button face; its rounded corners blend with the exit window body."""
    x, y = 64, EXIT_BUTTON_Y
    canvas = exit_bg.copy()
    bevel_box(canvas, x, y, x + 70, y + 22, (252, 253, 255), (222, 231, 243), (112, 142, 186),
              (255, 255, 255), s=s)
    band(canvas, x + 1, y + 21, x + 70, y + 22, (206, 218, 236), s)   # soft inner bottom shade
    return canvas.crop(cell_box(x, y, 71, 23, s))


# ----------------------------------------------------------------------------------------------
# The palette for C++

def palette_header():
    """The C++ header of PALETTE_CONSTANTS, as clang-format (.clang-format) leaves it."""
    def literal(kind, value):
        if kind == "Colour":
            return "{%d, %d, %d}" % value
        if kind == "Gradient":
            return "{%s, %s}" % (literal("Colour", value[0]), literal("Colour", value[1]))
        return "{%d, %d}" % value

    def comment(words):
        return "\n".join(textwrap.wrap(words, 100, initial_indent="// ", subsequent_indent="// "))

    lines = [
        "// SPDX-License-Identifier: MIT",
        comment("The skin's colours, and the rows of its title strip, as tools/assets/make_assets.py "
                "draws the pictures beside this file with them, for what the program paints itself "
                "in the skin's look. Written by that script with the pictures: change them there "
                "and run it again (its --check, which the test assets.check runs, fails on a file "
                "that differs from a fresh one)."),
        "#pragma once",
        "",
        "namespace quorin::skin {",
        "",
        "// An opaque colour, each channel from 0 to 255.",
        "struct Colour {",
        "    int red, green, blue;",
        "};",
        "",
        "// A vertical gradient: its top row's colour and its bottom row's.",
        "struct Gradient {",
        "    Colour top, bottom;",
        "};",
        "",
        "// Rows of a window counted from its top (row 0, the frame): the first and the last.",
        "struct Rows {",
        "    int first, last;",
        "};",
    ]
    for kind, name, value, what in PALETTE_CONSTANTS:
        lines += ["", comment(what)]
        if kind == "int":
            lines.append("inline constexpr int %s = %d;" % (name, value))
        else:
            lines.append("inline constexpr %s %s%s;" % (kind, name, literal(kind, value)))
    lines += ["", "}  // namespace quorin::skin", ""]
    return "\n".join(lines).encode()


# ----------------------------------------------------------------------------------------------

def render():
    """Returns {relative path: bytes} for every generated file."""
    files = {}
    for s in DENSITIES:
        main = main_pictures(s)
        about = about_pictures(main["close_normal"], s)
        exitp = exit_pictures(main["close_hover"], s)
        for group in (main, about, exitp):
            for name, img in group.items():
                files[picture_name(name, s) + ".bmp"] = bmp_bytes(img)
    drawings, entries = icon_entries()
    files["quorin.ico"] = build_ico(drawings, entries)
    for n in HICOLOR_SIZES:
        buf = io.BytesIO()
        drawings[n].save(buf, "PNG", optimize=False)
        files["icons/hicolor/%dx%d/apps/quorin-tv.png" % (n, n)] = buf.getvalue()
    files[SCALABLE_ICON] = icon_svg()
    files[PALETTE_HEADER] = palette_header()
    return files


def write(out):
    files = render()
    for rel, data in sorted(files.items()):
        path = os.path.join(out, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        print("%8d  %s" % (len(data), rel))


# ----------------------------------------------------------------------------------------------
# --check: parse the written files back

# name: (bits per pixel, the logical box the picture covers in its window). At density s a
# picture is the device pixels of that box (cell_box), so the logical sizes are the 1x sizes.
PICTURES = {
    "main_background": (24, (0, 0, 698, 498)),
    "home_normal": (24, (575, 2, 19, 18)), "home_hover": (24, (575, 2, 19, 18)),
    "menu_normal": (24, (596, 2, 19, 18)), "menu_hover": (24, (596, 2, 19, 18)),
    "minimize_normal": (24, (622, 2, 19, 18)), "minimize_hover": (24, (622, 2, 19, 18)),
    "close_normal": (24, (666, 1, 31, 21)), "close_hover": (24, (666, 1, 31, 21)),
    "about_background": (24, (0, 0, 382, 270)),
    "ok_normal": (24, (298, 243, 69, 21)), "ok_hover": (24, (298, 243, 69, 21)),
    "exit_background": (8, (0, 0, 340, 204)),
    "exit_close_normal": (24, (307, 0, 32, 22)), "exit_close_hover": (24, (307, 0, 32, 22)),
    "button_face": (24, (64, 120, 71, 23)),
}
# (background, picture, x, y): normal pictures must be the background's own pixels there
OVERLAYS = [
    ("main_background", "home_normal", 575, 2),
    ("main_background", "menu_normal", 596, 2),
    ("main_background", "minimize_normal", 622, 2),
    ("main_background", "close_normal", 666, 1),
    ("about_background", "close_normal", 350, 1),
    ("about_background", "ok_normal", 298, 243),
    ("exit_background", "exit_close_normal", 307, 0),
]


# The controls whose boxes the build prints from the windows' definitions (BOX_* in
# <build>/product.env, by quorin-control-places): the background a control's picture is cut
# from (None: a face drawn on its own) and the picture.
DEFINED_BOXES = {
    "BOX_MAIN_HOME": ("main_background", "home_normal"),
    "BOX_MAIN_MENU": ("main_background", "menu_normal"),
    "BOX_MAIN_MINIMIZE": ("main_background", "minimize_normal"),
    "BOX_MAIN_CLOSE": ("main_background", "close_normal"),
    "BOX_ABOUT_CLOSE": ("about_background", "close_normal"),
    "BOX_ABOUT_OK": ("about_background", "ok_normal"),
    "BOX_EXIT_CLOSE": ("exit_background", "exit_close_normal"),
    "BOX_EXIT_CONFIRM": (None, "button_face"),
}


def check_places(path):
    """Problems where a picture is not cut for the box its control has in its definition."""
    defined = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            name, equals, value = line.strip().partition("=")
            if equals and name.startswith("BOX_"):
                defined[name] = tuple(int(v) for v in value.strip("'").split())
    problems = []
    for name, (background, picture) in DEFINED_BOXES.items():
        if name not in defined:
            problems.append("%s: not in %s" % (name, path))
            continue
        size = PICTURES[picture][1][2:]
        place = next(((x, y) for bg, pic, x, y in OVERLAYS if (bg, pic) == (background, picture)),
                     PICTURES[picture][1][:2])
        if place + size != defined[name]:
            problems.append("%s is cut at %s, its control is at %s" % (picture, place + size, defined[name]))
    return problems


def read_bmp(data):
    """Decodes an uncompressed 8- or 24-bit BMP; returns (width, height, bpp, rows of RGB)."""
    magic, size, _, _, offset = struct.unpack_from("<2sIHHI", data, 0)
    hsize, w, h, planes, bpp, comp, _, _, _, clr_used, _ = struct.unpack_from("<IiiHHIIiiII", data, 14)
    problems = []
    if magic != b"BM" or size != len(data) or hsize != 40 or planes != 1 or comp != 0 or h <= 0:
        problems.append("bad header")
    pal = []
    if bpp == 8:
        count = clr_used or 256
        for i in range(count):
            b, g, r, _ = data[54 + 4 * i: 58 + 4 * i]
            pal.append((r, g, b))
        if offset != 54 + 4 * count:
            problems.append("pixel offset does not follow the palette")
    stride = ((w * bpp + 31) // 32) * 4
    if offset + stride * h != len(data):
        problems.append("pixel data size")
    rows = []
    for y in range(h):
        src = data[offset + (h - 1 - y) * stride: offset + (h - y) * stride]
        if bpp == 24:
            rows.append([(src[3 * x + 2], src[3 * x + 1], src[3 * x]) for x in range(w)])
        else:
            rows.append([pal[src[x]] if src[x] < len(pal) else None for x in range(w)])
    return w, h, bpp, rows, problems


def check_ico(data, pngs):
    problems = []
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    expected = [(n, 4) for n in ICON_SIZES_LOW] + [(n, 8) for n in ICON_SIZES_LOW] + \
               [(n, 32) for n in ICON_SIZES_32]
    if (reserved, kind) != (0, 1):
        problems.append("ico: not an icon directory")
    if count != len(expected):
        problems.append("ico: %d entries, expected %d" % (count, len(expected)))
    seen = []
    end = 6 + 16 * count
    for i in range(count):
        w, h, ncol, res, planes, bpp, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        n = w or 256
        tag = "ico entry %d (%dpx %dbpp)" % (i, n, bpp)
        seen.append((n, bpp))
        if w != h or res != 0 or planes != 1:
            problems.append(tag + ": directory fields")
        if ncol != (16 if bpp == 4 else 0):
            problems.append(tag + ": colour count %d" % ncol)
        if offset < end or offset + size > len(data):
            problems.append(tag + ": data outside the file")
            continue
        hs, bw, bh, bplanes, bbpp, comp, img_size, _, _, clr_used, _ = \
            struct.unpack_from("<IiiHHIIiiII", data, offset)
        if (hs, bw, bh, bplanes, bbpp, comp) != (40, n, 2 * n, 1, bpp, 0):
            problems.append(tag + ": DIB header %r" % ((hs, bw, bh, bplanes, bbpp, comp),))
            continue
        ncolours = (clr_used or (1 << bpp)) if bpp <= 8 else 0
        xor_stride = ((n * bpp + 31) // 32) * 4
        and_stride = ((n + 31) // 32) * 4
        if size != 40 + 4 * ncolours + (xor_stride + and_stride) * n:
            problems.append(tag + ": size %d does not add up" % size)
            continue
        pal_at = offset + 40
        xor_at = pal_at + 4 * ncolours
        and_at = xor_at + xor_stride * n
        pal = [tuple(data[pal_at + 4 * k: pal_at + 4 * k + 3][::-1]) for k in range(ncolours)]
        for y in range(n):  # row y from the top is stored n-1-y rows from the start
            xrow = data[xor_at + (n - 1 - y) * xor_stride:]
            arow = data[and_at + (n - 1 - y) * and_stride:]
            for x in range(n):
                transparent = bool(arow[x >> 3] & (0x80 >> (x & 7)))
                if bpp == 32:
                    b, g, r, a = xrow[4 * x: 4 * x + 4]
                    if transparent != (a < 128):
                        problems.append(tag + ": AND mask disagrees with alpha at %d,%d" % (x, y))
                        break
                    if n in pngs and pngs[n].getpixel((x, y)) != (r, g, b, a):
                        problems.append(tag + ": differs from the PNG at %d,%d" % (x, y))
                        break
                else:
                    k = xrow[x] if bpp == 8 else (xrow[x >> 1] >> (4 if x % 2 == 0 else 0)) & 15
                    if k >= ncolours:
                        problems.append(tag + ": index outside the palette")
                        break
                    if transparent and pal[k] != (0, 0, 0):
                        problems.append(tag + ": transparent pixel is not black")
                        break
                    if n in pngs and transparent != (pngs[n].getpixel((x, y))[3] < 128):
                        problems.append(tag + ": mask differs from the drawing's alpha")
                        break
            else:
                continue
            break
    if sorted(seen) != sorted(expected):
        problems.append("ico: entries %r, expected %r" % (seen, expected))
    return problems


def check(out, places=None):
    problems = check_places(places) if places else []
    decoded = {}
    # The build takes every picture in the folder (platform/CMakeLists.txt): one this script
    # does not draw would slip into the program unchecked.
    drawn = {picture_name(name, s) + ".bmp" for s in DENSITIES for name in PICTURES}
    for stray in sorted(set(f for f in os.listdir(out) if f.endswith(".bmp")) - drawn):
        problems.append(stray + ": not drawn by this script")
    for s in DENSITIES:
        for name, (bpp, (x, y, w, h)) in PICTURES.items():
            rel = picture_name(name, s) + ".bmp"
            path = os.path.join(out, rel)
            if not os.path.exists(path):
                problems.append(rel + ": missing")
                continue
            with open(path, "rb") as f:
                bw, bh, bbpp, rows, p = read_bmp(f.read())
            problems += [rel + ": " + x for x in p]
            x0, y0, x1, y1 = cell_box(x, y, w, h, s)
            if (bw, bh, bbpp) != (x1 - x0, y1 - y0, bpp):
                problems.append("%s: %dx%d %d-bit, expected %dx%d %d-bit"
                                % (rel, bw, bh, bbpp, x1 - x0, y1 - y0, bpp))
            decoded[name, s] = rows
        for bg, pic, x, y in OVERLAYS:
            if (bg, s) in decoded and (pic, s) in decoded:
                b, p = decoded[bg, s], decoded[pic, s]
                X, Y = dev(x, s), dev(y, s)
                if any(b[Y + j][X + i] != p[j][i] for j in range(len(p)) for i in range(len(p[0]))):
                    problems.append("%s does not match %s at %d,%d"
                                    % (picture_name(pic, s), picture_name(bg, s), X, Y))
    # A picture for a higher density is drawn for it, not the 1x one with its pixels repeated.
    for (name, s), rows in decoded.items():
        if s == 1 or (name, 1) not in decoded:
            continue
        low = decoded[name, 1]
        repeated = [[low[min(len(low) - 1, int(j / s))][min(len(low[0]) - 1, int(i / s))]
                     for i in range(len(rows[0]))] for j in range(len(rows))]
        if rows == repeated:
            problems.append("%s: the 1x picture scaled up" % picture_name(name, s))
    pngs = {}
    for n in HICOLOR_SIZES:
        rel = "icons/hicolor/%dx%d/apps/quorin-tv.png" % (n, n)
        path = os.path.join(out, rel)
        if not os.path.exists(path):
            problems.append(rel + ": missing")
            continue
        im = Image.open(path)
        if im.size != (n, n) or im.mode != "RGBA":
            problems.append("%s: %r %s" % (rel, im.size, im.mode))
        pngs[n] = im.convert("RGBA")
    svg = os.path.join(out, SCALABLE_ICON)
    try:
        root = ET.parse(svg).getroot()
        if root.tag != "{http://www.w3.org/2000/svg}svg" or root.get("viewBox") != "0 0 256 256":
            problems.append(SCALABLE_ICON + ": not a 256-unit SVG drawing")
    except (OSError, ET.ParseError) as e:
        problems.append("%s: %s" % (SCALABLE_ICON, e))
    ico = os.path.join(out, "quorin.ico")
    if os.path.exists(ico):
        with open(ico, "rb") as f:
            problems += check_ico(f.read(), pngs)
    else:
        problems.append("quorin.ico: missing")
    if not os.path.exists(os.path.join(out, PALETTE_HEADER)):
        problems.append(PALETTE_HEADER + ": missing")
    # the files on disk must be what this script draws now (and drawing twice gives the same bytes)
    first, second = render(), render()
    for rel in sorted(first):
        if first[rel] != second[rel]:
            problems.append(rel + ": not deterministic")
        path = os.path.join(out, rel)
        if os.path.exists(path):
            with open(path, "rb") as f:
                if f.read() != first[rel]:
                    problems.append(rel + ": stale (differs from a fresh render)")
    for p in problems:
        print("FAIL", p)
    print("%d problem(s)" % len(problems))
    return 1 if problems else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(REPO, "assets"))
    ap.add_argument("--check", nargs="?", const="", metavar="DIR")
    ap.add_argument("--places", metavar="FILE", help="a build's product.env, checked with --check")
    args = ap.parse_args()
    if args.check is not None:
        return check(args.check or args.out, args.places)
    write(args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
