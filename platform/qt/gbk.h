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

}  // namespace quorin
