// SPDX-License-Identifier: MIT
// The stream the live page plays, learned from what the page's player asks for: the stand-in's
// player fetches its playlist by script, in the page or in a frame of another origin.
#include "platform/web/page_stream.h"
#include "tests/media/media_testing.h"

namespace quorin {
namespace {

TEST_F(MediaTest, TheLivePagesPlaylistIsLearnedFromItsPlayer) {
    struct Case {
        const char* page;
        const char* playlistHost;  // the frame of another origin asks from its own host
    };
    for (const Case c : {Case{"/LIve.Asp", "127.0.0.1"}, Case{"/outer.htm", "localhost"}}) {
        ASSERT_TRUE(Load(0, c.page)) << c.page;
        PageStream* stream = views[0]->stream();
        ASSERT_TRUE(testing::WaitUntil([&] { return stream->stream().has_value(); }))
            << c.page << ": the page's stream was never learned";
        const PageStreamSeen seen = *stream->stream();
        EXPECT_EQ(seen.kind, StreamKind::HlsPlaylist) << c.page;
        EXPECT_EQ(seen.url.path(), QStringLiteral("/live/channel.m3u8")) << c.page;
        EXPECT_EQ(seen.url.host(), QLatin1String(c.playlistHost)) << c.page;
        EXPECT_EQ(seen.page, Url(c.page)) << c.page;
    }
}

}  // namespace
}  // namespace quorin
