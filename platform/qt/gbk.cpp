// SPDX-License-Identifier: MIT
#include "platform/qt/gbk.h"

#include <QStringDecoder>

namespace quorin {

QString FromGbk(std::string_view gbk) {
    // A decoder per call: decoders keep state and this runs on the worker thread too.
    QStringDecoder decoder("GBK", QStringDecoder::Flag::Stateless);
    // The decoder silently drops a lead byte left dangling at the end; a trailing space (never
    // a trail byte) makes it show as a replacement character like any other bad byte.
    QByteArray bytes(gbk.data(), static_cast<qsizetype>(gbk.size()));
    bytes.append(' ');
    QString text = decoder.decode(bytes);
    text.chop(1);
    // 0xFF is neither a character nor part of one in GBK, yet the decoder turns it into the
    // private-use U+F8F5 (which nothing else decodes to) instead of flagging it.
    text.replace(QChar(0xF8F5), QChar::ReplacementCharacter);
    return text;
}

}  // namespace quorin
