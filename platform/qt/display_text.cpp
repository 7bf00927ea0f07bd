// SPDX-License-Identifier: MIT
#include "platform/qt/display_text.h"

#include <algorithm>

namespace quorin {

QString OneLineForDisplay(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == u'\n' || text[end - 1] == u'\r')) --end;
    QString line = text.left(std::min(end, kMostShownCharacters));
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control) c = u' ';
    return line;
}

}  // namespace quorin
