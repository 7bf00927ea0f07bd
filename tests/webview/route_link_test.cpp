// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <ostream>

#include "platform/web/portal_web_view.h"

namespace quorin {

void PrintTo(LinkRoute route, std::ostream* out) {
    *out << (route == LinkRoute::StayInView      ? "StayInView"
             : route == LinkRoute::OpenInBrowser ? "OpenInBrowser"
                                                 : "Refuse");
}

namespace {

constexpr LinkRoute Stay = LinkRoute::StayInView;
constexpr LinkRoute Browser = LinkRoute::OpenInBrowser;
constexpr LinkRoute Refuse = LinkRoute::Refuse;

// Where each address goes when the page navigates to it, a frame in it does, a click opens it
// in a new window, a script opens it unasked, or it comes back as a download.
TEST(RouteLinkTest, EachSchemeGoesWhereItShould) {
    struct Case {
        const char* url;
        LinkRoute navigation, frame, newWindow, unasked, download;
    };
    const Case cases[] = {
        {"http://tv.quorin.example/live.asp", Stay, Stay, Browser, Refuse, Browser},
        {"https://www.quorin.example/a?b=c#d", Stay, Stay, Browser, Refuse, Browser},
        {"HTTPS://WWW.QUORIN.EXAMPLE/", Stay, Stay, Browser, Refuse, Browser},
        {"HtTp://127.0.0.1:18080/", Stay, Stay, Browser, Refuse, Browser},
        {"mailto:tv@quorin.example", Browser, Refuse, Browser, Refuse, Refuse},
        {"MAILTO:tv@quorin.example?subject=hi", Browser, Refuse, Browser, Refuse, Refuse},
        {"file:///etc/passwd", Refuse, Refuse, Refuse, Refuse, Refuse},
        {"FILE:///etc/passwd", Refuse, Refuse, Refuse, Refuse, Refuse},
        {"data:text/html,<h1>hi</h1>", Refuse, Refuse, Refuse, Refuse, Refuse},
        {"javascript:alert(1)", Refuse, Refuse, Refuse, Refuse, Refuse},
        {"ftp://ftp.quorin.example/file.zip", Refuse, Refuse, Refuse, Refuse, Refuse},
        {"qrc:/assets/quorin.ico", Refuse, Refuse, Refuse, Refuse, Refuse},
        {"chrome://crash", Refuse, Refuse, Refuse, Refuse, Refuse},
        {"chrome://settings", Refuse, Refuse, Refuse, Refuse, Refuse},
        {"view-source:http://tv.quorin.example/", Refuse, Refuse, Refuse, Refuse, Refuse},
        {"about:blank", Refuse, Stay, Refuse, Refuse, Refuse},
        {"about:srcdoc", Refuse, Stay, Refuse, Refuse, Refuse},
        {"about:config", Refuse, Refuse, Refuse, Refuse, Refuse},
        {"ws://tv.quorin.example/live", Refuse, Refuse, Refuse, Refuse, Refuse},
        {"wss://tv.quorin.example/live", Refuse, Refuse, Refuse, Refuse, Refuse},
        {"blob:http://tv.quorin.example/8a6f0e2c-1111-2222-3333-444455556666", Refuse, Refuse,
         Refuse, Refuse, Refuse},
        {"/relative/page.htm", Refuse, Refuse, Refuse, Refuse, Refuse},
        {"page.htm", Refuse, Refuse, Refuse, Refuse, Refuse},
        {"", Refuse, Refuse, Refuse, Refuse, Refuse},
        {"http:no-host", Refuse, Refuse, Refuse, Refuse, Refuse},
        {"http://", Refuse, Refuse, Refuse, Refuse, Refuse},
    };
    for (const Case& c : cases) {
        const QUrl url(QString::fromUtf8(c.url));
        EXPECT_EQ(RouteLink(url, LinkKind::Navigation), c.navigation) << c.url;
        EXPECT_EQ(RouteLink(url, LinkKind::FrameNavigation), c.frame) << c.url;
        EXPECT_EQ(RouteLink(url, LinkKind::NewWindow), c.newWindow) << c.url;
        EXPECT_EQ(RouteLink(url, LinkKind::UnaskedWindow), c.unasked) << c.url;
        EXPECT_EQ(RouteLink(url, LinkKind::Download), c.download) << c.url;
    }
}

}  // namespace
}  // namespace quorin
