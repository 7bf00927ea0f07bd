// SPDX-License-Identifier: MIT
// The stream handed to the desktop's own player: the player the desktop's file associations
// name for its type gets the address; none, or only the web browser, and nothing is started.
// Each test has a desktop of its own: XDG folders in a temporary folder (set before anything
// asks GIO), with a stand-in player that writes down what it is given.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <vector>

#include "platform/desktop/own_player.h"
#include "tests/support/gui_testing.h"

namespace quorin {
namespace {

constexpr char kHls[] = "application/vnd.apple.mpegurl";

// A desktop whose player for HLS is a stand-in, whose web browser is registered for http and
// for MPEG-4 video, and with nothing for WebM.
class OwnPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        const QString data = folder.filePath(QStringLiteral("data"));
        const QString config = folder.filePath(QStringLiteral("config"));
        ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/applications")));
        ASSERT_TRUE(QDir().mkpath(config));
        qputenv("XDG_DATA_HOME", data.toUtf8());
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        qputenv("XDG_DATA_DIRS", folder.filePath(QStringLiteral("none")).toUtf8());
        qputenv("XDG_CURRENT_DESKTOP", "");
        given = folder.filePath(QStringLiteral("given.txt"));
        const QString player = folder.filePath(QStringLiteral("player.sh"));
        Write(player, "#!/bin/sh\nprintf '%s\\n' \"$1\" >>'" + given.toUtf8() + "'\n");
        QFile::setPermissions(player, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Write(data + QStringLiteral("/applications/stand-in-player.desktop"),
              "[Desktop Entry]\nType=Application\nName=Stand-in Player\nExec=" + player.toUtf8() +
                  " %u\nMimeType=application/vnd.apple.mpegurl;\n");
        Write(data + QStringLiteral("/applications/stand-in-browser.desktop"),
              "[Desktop Entry]\nType=Application\nName=Stand-in Browser\nExec=" + player.toUtf8() +
                  " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;video/mp4;\n");
        Write(config + QStringLiteral("/mimeapps.list"),
              "[Default Applications]\napplication/vnd.apple.mpegurl=stand-in-player.desktop\n"
              "x-scheme-handler/http=stand-in-browser.desktop\n"
              "video/mp4=stand-in-browser.desktop\n");
    }

    static void Write(const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QStringList Given() const {
        QFile file(given);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir folder;
    QString given;
};

TEST_F(OwnPlayerTest, TheRegisteredPlayerGetsTheAddress) {
    const QUrl stream(QStringLiteral("http://tv.example/live/channel.m3u8?token=a%20b&x=1"));
    const PlayerHandOff handOff = OpenInOwnPlayer(stream, QString::fromLatin1(kHls));
    ASSERT_EQ(handOff.result, PlayerHandOff::Result::Given) << handOff.error.toStdString();
    EXPECT_EQ(handOff.player, QStringLiteral("Stand-in Player"));
    ASSERT_TRUE(testing::WaitUntil([&] { return !Given().isEmpty(); }, 10000))
        << "the player was never started";
    EXPECT_EQ(Given(), QStringList{QString::fromLatin1(stream.toEncoded())});
}

TEST_F(OwnPlayerTest, NeitherTheBrowserNorNothingIsAPlayer) {
    struct Case {
        const char* what;
        QUrl url;
        const char* type;
    };
    const std::vector<Case> cases = {
        {"the web browser is the default for the type",
         QUrl(QStringLiteral("http://tv.example/clip.mp4")), "video/mp4"},
        {"nothing is registered for the type", QUrl(QStringLiteral("http://tv.example/clip.webm")),
         "video/webm"},
        {"an address of another scheme", QUrl(QStringLiteral("file:///etc/passwd")), kHls},
        {"a blob address", QUrl(QStringLiteral("blob:http://tv.example/1234")), kHls},
    };
    for (const Case& c : cases) {
        const PlayerHandOff handOff = OpenInOwnPlayer(c.url, QString::fromLatin1(c.type));
        EXPECT_EQ(handOff.result, PlayerHandOff::Result::NoPlayer) << c.what;
    }
    // Nothing started, late as it may come: the browser's own launch would write here too.
    QTest::qWait(300);
    EXPECT_TRUE(Given().isEmpty()) << Given().join(u' ').toStdString();
}

TEST(StreamMediaType, ThePlaylistsTypeElseTheFilesElseMpeg4Video) {
    struct Case {
        const char* url;
        bool hls;
        const char* type;
    };
    const std::vector<Case> cases = {
        {"http://tv.example/live/channel.m3u8", true, "application/vnd.apple.mpegurl"},
        {"http://tv.example/live/index.php?c=1", true, "application/vnd.apple.mpegurl"},
        {"http://tv.example/clip.webm", false, "video/webm"},
        {"http://tv.example/clip.mp4?t=3", false, "video/mp4"},
        {"http://tv.example/play?id=7", false, "video/mp4"},
        {"http://tv.example/notes.txt", false, "video/mp4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StreamMediaType(QUrl(QString::fromLatin1(c.url)), c.hls),
                  QString::fromLatin1(c.type))
            << c.url;
}

}  // namespace
}  // namespace quorin
