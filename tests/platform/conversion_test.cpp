// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/qt/display_text.h"
#include "platform/qt/gbk.h"
#include "platform/qt/url.h"

namespace quorin {
namespace {

TEST(FromGbk, DecodesGbkAndNeverFailsOnBadBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        QString text;
    };
    const Case cases[] = {
        {"ascii", "Quorin", QStringLiteral("Quorin")},
        {"chinese", "\xB9\xAB\xB8\xE6\xA3\xBA", QStringLiteral("公告：")},
        {"em dash", "V4 \xA1\xAA V4.0.1", QStringLiteral("V4 — V4.0.1")},
        {"lone lead byte at the end", "ab\xB9", QStringLiteral("ab\uFFFD")},
        {"lead byte before a line break", "\x81\nabc", QStringLiteral("\uFFFD\nabc")},
        {"trailing space kept", "ab ", QStringLiteral("ab ")},
        {"byte never used in GBK", "\xFF", QStringLiteral("\uFFFD")},
        {"empty", "", QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(FromGbk(std::string_view(c.bytes)), c.text) << c.name;
    // Whatever the bad bytes, the text after them survives (from a byte that can't be the
    // second half of a character: below 0x40).
    for (const char* garbage : {"\xFF", "\xB9\xFF", "\x80", "\xFE\xFE\xFE", "\x81\x7F"}) {
        const QString text = FromGbk(std::string(garbage) + " tail");
        EXPECT_TRUE(text.endsWith(QStringLiteral(" tail"))) << text.toStdString();
    }
}

TEST(UrlFromText, KeepsGbkBytesAndSuppliesAMissingScheme) {
    struct Case {
        const char* name;
        std::string gbk;
        QByteArray encoded;
    };
    const Case cases[] = {
        {"gbk query", "http://localhost:18797/?\xBD\xDA\xC4\xBF\xD4\xA4\xB8\xE6",
         "http://localhost:18797/?%BD%DA%C4%BF%D4%A4%B8%E6"},
        {"capitals kept", "http://h.example/LIve.Asp", "http://h.example/LIve.Asp"},
        {"no scheme", "127.0.0.1:18797/gg02.htm", "http://127.0.0.1:18797/gg02.htm"},
        {"no scheme, name", "www.quorin.example/gg02.htm", "http://www.quorin.example/gg02.htm"},
        {"root without slash", "http://home.quorin.test", "http://home.quorin.test"},
    };
    for (const Case& c : cases) EXPECT_EQ(UrlFromText(c.gbk).toEncoded(), c.encoded) << c.name;
}

TEST(OneLineForDisplay, DropsTrailingBreaksAndFlattensTheRest) {
    struct Case {
        QString text;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("标题"), QStringLiteral("标题")},
        {QStringLiteral("标题\r\n"), QStringLiteral("标题")},
        {QStringLiteral("标题\n\n\r\n"), QStringLiteral("标题")},
        {QStringLiteral("一\r\n二"), QStringLiteral("一 二")},
        {QStringLiteral("一\t二\n三"), QStringLiteral("一 二 三")},
        {QString(), QString()},
        // A line near the read limit: only the start of it is laid out.
        {QString(1 << 20, u'长') + QStringLiteral("\r\n"), QString(kMostShownCharacters, u'长')},
        {QString(kMostShownCharacters, u'x') + QStringLiteral("\n尾"),
         QString(kMostShownCharacters, u'x')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OneLineForDisplay(c.text), c.shown) << c.text.left(40).toStdString();
}

}  // namespace
}  // namespace quorin
