// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <string_view>

#include "app/text.h"

namespace quorin {

// GBK bytes to Unicode for display. Invalid sequences become U+FFFD; never fails.
QString FromGbk(std::string_view gbk);
inline QString FromGbk(const Text& text) {
    return FromGbk(text.bytes());
}

// How a one-line label draws its text: trailing line breaks are dropped, so a title that
// ends with one sits where any other title sits, and inner line breaks or tabs show as spaces.
QString OneLineForDisplay(const QString& text);

}  // namespace quorin
