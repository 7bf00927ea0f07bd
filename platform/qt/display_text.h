// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace quorin {

// The most of a line a label lays out. The site's files may be up to the read limit (1 MiB);
// a label shows a few dozen characters, and measuring a whole megabyte on every repaint would
// hold the window for a second or more.
inline constexpr qsizetype kMostShownCharacters = 512;

// How a one-line label draws its text: trailing line breaks are dropped, so a title that
// ends with one sits where any other title sits, inner line breaks or tabs show as spaces, and
// only the first kMostShownCharacters are kept (a label elides far sooner).
QString OneLineForDisplay(const QString& text);

}  // namespace quorin
