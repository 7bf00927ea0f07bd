// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>
#include <string_view>

#include "app/text.h"

namespace quorin {

// GBK bytes to Unicode for display. Invalid sequences become U+FFFD; never fails.
QString FromGbk(std::string_view gbk);
inline QString FromGbk(const Text& text) {
    return FromGbk(text.bytes());
}

// An address given as GBK bytes, as a web view or the browser should request it: bytes
// outside ASCII are sent percent-encoded as they are (not re-encoded as UTF-8), and an
// address without a scheme gets one the way a browser's address bar would give it.
QUrl UrlFromText(std::string_view gbk);

// How a one-line label draws its text: trailing line breaks are dropped, so a title that
// ends with one sits where any other title sits, and inner line breaks or tabs show as spaces.
QString OneLineForDisplay(const QString& text);

}  // namespace quorin
