// SPDX-License-Identifier: MIT
#include "platform/qt/url.h"

#include <QByteArray>
#include <QString>

#include "platform/http/url_bytes.h"

namespace quorin {

QUrl UrlFromText(std::string_view gbk) {
    const QByteArray encoded = QByteArray::fromStdString(PercentEncodeUrlBytes(gbk));
    if (encoded.contains("://")) return QUrl::fromEncoded(encoded);
    return QUrl::fromUserInput(QString::fromLatin1(encoded));
}

}  // namespace quorin
