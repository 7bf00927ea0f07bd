// SPDX-License-Identifier: MIT
// The stream a page plays, learned from its requests: which requests name one, and which of
// them a page's stream is after a run of requests.
#include <gtest/gtest.h>
#include <optional>
#include <vector>

#include "platform/web/page_stream.h"

namespace quorin {
namespace {

using Type = QWebEngineUrlRequestInfo::ResourceType;

TEST(StreamKindOf, PlaylistsAskedForByScriptOrElementFilesByTheElement) {
    struct Case {
        const char* url;
        Type type;
        StreamKind kind;
    };
    const std::vector<Case> cases = {
        {"http://tv.example/live/channel.m3u8", Type::ResourceTypeXhr, StreamKind::HlsPlaylist},
        {"https://tv.example/live/CHANNEL.M3U8?token=1", Type::ResourceTypeXhr,
         StreamKind::HlsPlaylist},
        {"http://tv.example/live/channel.m3u8", Type::ResourceTypeMedia, StreamKind::HlsPlaylist},
        {"http://tv.example/films/one.mp4", Type::ResourceTypeMedia, StreamKind::MediaFile},
        {"http://tv.example/films/one.webm", Type::ResourceTypeMedia, StreamKind::MediaFile},
        {"http://tv.example/films/one.mp4", Type::ResourceTypeXhr, StreamKind::None},
        {"http://tv.example/live/seg1.ts", Type::ResourceTypeXhr, StreamKind::None},
        {"blob:http://tv.example/9f1c", Type::ResourceTypeMedia, StreamKind::None},
        {"data:video/mp4;base64,AAAA", Type::ResourceTypeMedia, StreamKind::None},
        {"ftp://tv.example/live/channel.m3u8", Type::ResourceTypeXhr, StreamKind::None},
        {"http://tv.example/live/channel.m3u8", Type::ResourceTypeScript, StreamKind::None},
        {"http://tv.example/live/channel.m3u8", Type::ResourceTypeMainFrame, StreamKind::None},
        {"http://tv.example/channel.m3u8.html", Type::ResourceTypeXhr, StreamKind::None},
        {"http://tv.example/play?file=a.mp4", Type::ResourceTypeMedia, StreamKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StreamKindOf(QUrl(QString::fromLatin1(c.url)), c.type), c.kind) << c.url;
}

struct Request {
    const char* url;
    Type type;
};

TEST(PageStream, TheLastPlaylistElseTheLastFileOfTheDocument) {
    struct Case {
        const char* what;
        std::vector<Request> requests;
        std::optional<const char*> stream;  // none: no stream
    };
    const char* master = "http://tv.example/live/master.m3u8";
    const char* variant = "http://tv.example/live/720.m3u8";
    const char* advert = "http://ads.example/spot.mp4";
    const std::vector<Case> cases = {
        {"nothing asked for", {{"http://tv.example/a.js", Type::ResourceTypeScript}}, {}},
        {"a player's script: the playlist, then its variant, asked for again and again",
         {{master, Type::ResourceTypeXhr},
          {variant, Type::ResourceTypeXhr},
          {"http://tv.example/live/720-1.ts", Type::ResourceTypeXhr},
          {variant, Type::ResourceTypeXhr}},
         variant},
        {"a video element's file",
         {{"http://tv.example/film.mp4", Type::ResourceTypeMedia}},
         "http://tv.example/film.mp4"},
        {"an advert's file after the playlist does not take its place",
         {{master, Type::ResourceTypeXhr}, {advert, Type::ResourceTypeMedia}},
         master},
        {"a playlist after a file does",
         {{advert, Type::ResourceTypeMedia}, {master, Type::ResourceTypeXhr}},
         master},
        {"another channel asked for later",
         {{master, Type::ResourceTypeXhr},
          {"http://tv.example/live/other.m3u8", Type::ResourceTypeXhr}},
         "http://tv.example/live/other.m3u8"},
        {"a player over Media Source Extensions: only its blob address reaches the element",
         {{"blob:http://tv.example/9f1c", Type::ResourceTypeMedia}},
         {}},
        {"a new document forgets the last one's stream",
         {{master, Type::ResourceTypeXhr},
          {"http://tv.example/guide.htm", Type::ResourceTypeMainFrame}},
         {}},
    };
    const QUrl page(QStringLiteral("http://tv.example/LIve.Asp"));
    for (const Case& c : cases) {
        PageStream stream(nullptr);
        for (const Request& request : c.requests)
            stream.seen(QUrl(QString::fromLatin1(request.url)), request.type, page);
        if (!c.stream) {
            EXPECT_FALSE(stream.stream()) << c.what;
            continue;
        }
        ASSERT_TRUE(stream.stream()) << c.what;
        EXPECT_EQ(stream.stream()->url, QUrl(QString::fromLatin1(*c.stream))) << c.what;
        EXPECT_EQ(stream.stream()->page, page) << c.what;
    }
}

}  // namespace
}  // namespace quorin
