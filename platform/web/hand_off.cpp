// SPDX-License-Identifier: MIT
#include "platform/web/hand_off.h"

#include <QUrlQuery>

namespace quorin {

bool HandOffGate::pass(Clock::time_point now) {
    if (!lastInput_ || now < *lastInput_ || now - *lastInput_ > afterInput_) return false;
    if (lastHandOff_ && now - *lastHandOff_ < between_) return false;
    lastHandOff_ = now;
    lastInput_.reset();
    return true;
}

QUrl PlainMailto(const QUrl& mailto) {
    const QUrlQuery asked(mailto);
    QUrlQuery kept;
    for (const auto& [name, value] : asked.queryItems(QUrl::FullyEncoded)) {
        const QString field = name.toLower();
        if (field == u"to" || field == u"cc" || field == u"subject" || field == u"body")
            kept.addQueryItem(name, value);
    }
    QUrl plain;
    plain.setScheme(QStringLiteral("mailto"));
    plain.setPath(mailto.path(QUrl::FullyEncoded), QUrl::TolerantMode);
    if (!kept.isEmpty()) plain.setQuery(kept.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    return plain;
}

}  // namespace quorin
