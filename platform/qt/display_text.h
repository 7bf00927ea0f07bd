// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace quorin {

// How a one-line label draws its text: trailing line breaks are dropped, so a title that
// ends with one sits where any other title sits, and inner line breaks or tabs show as spaces.
QString OneLineForDisplay(const QString& text);

}  // namespace quorin
