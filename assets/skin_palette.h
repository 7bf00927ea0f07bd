// SPDX-License-Identifier: MIT
// The skin's colours, and the rows of its title strip, as tools/assets/make_assets.py draws the
// pictures beside this file with them, for what the program paints itself in the skin's look.
// Written by that script with the pictures: change them there and run it again (its --check, which
// the test assets.check runs, fails on a file that differs from a fresh one).
#pragma once

namespace quorin::skin {

// An opaque colour, each channel from 0 to 255.
struct Colour {
    int red, green, blue;
};

// A vertical gradient: its top row's colour and its bottom row's.
struct Gradient {
    Colour top, bottom;
};

// Rows of a window counted from its top (row 0, the frame): the first and the last.
struct Rows {
    int first, last;
};

// The 1-px window frame.
inline constexpr Colour kBorder{14, 36, 78};

// The title strip's first row under the frame, a thin gloss line.
inline constexpr Colour kTitleTopLine{84, 136, 204};

// The upper half of the title strip, over kTitleUpperRows.
inline constexpr Gradient kTitleUpper{{56, 106, 178}, {42, 90, 160}};

// The lower half of the title strip (a soft glossy step), over kTitleLowerRows.
inline constexpr Gradient kTitleLower{{30, 74, 142}, {20, 56, 116}};

// The title strip's last row.
inline constexpr Colour kTitleBottomLine{10, 30, 68};

// How many rows the title strip takes from the window's top, the frame's included.
inline constexpr int kTitleStripHeight = 22;

// The rows of the upper half.
inline constexpr Rows kTitleUpperRows{2, 11};

// The rows of the lower half.
inline constexpr Rows kTitleLowerRows{12, 20};

// The title strip's glyphs.
inline constexpr Colour kGlyph{222, 234, 250};

// A glyph under the pointer.
inline constexpr Colour kGlyphHover{255, 255, 255};

// The lit box behind a title-strip button under the pointer.
inline constexpr Gradient kHoverBox{{96, 152, 226}, {50, 104, 186}};

// That box's border.
inline constexpr Colour kHoverBorder{140, 190, 248};

// The close button's red.
inline constexpr Gradient kCloseRed{{212, 70, 58}, {164, 30, 26}};

// The close button's border.
inline constexpr Colour kCloseRedBorder{104, 16, 18};

// Warm amber, used sparingly: the play symbol, the About window's banner line, a button of the mini
// player's strip that is on.
inline constexpr Colour kAccent{255, 178, 52};

// The exit confirmation's body, from under the title strip to its band.
inline constexpr Gradient kExitBody{{236, 244, 253}, {212, 228, 248}};

// The upper line of the band above the exit confirmation's footer.
inline constexpr Colour kExitBandUpper{172, 198, 232};

// Its lower line.
inline constexpr Colour kExitBandLower{240, 246, 254};

// The exit confirmation's footer, from under the band to the frame.
inline constexpr Gradient kExitFooter{{206, 222, 244}, {190, 210, 238}};

}  // namespace quorin::skin
