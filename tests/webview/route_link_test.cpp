// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <ostream>

#include "platform/web/portal_web_view.h"
#include "platform/web/site_bounds.h"

namespace quorin {

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the enum's
// own namespace and outside the unnamed one below. Without it a failed comparison would not show
// the kind by name. Each case returns, so the line after the switch is reached only by a value
// that has no case, and prints its number.
void PrintTo(LinkKind kind, std::ostream* out) {
    switch (kind) {
        case LinkKind::Navigation:
            *out << "Navigation";
            return;
        case LinkKind::FrameNavigation:
            *out << "FrameNavigation";
            return;
        case LinkKind::LeaveByLink:
            *out << "LeaveByLink";
            return;
        case LinkKind::LeaveOtherwise:
            *out << "LeaveOtherwise";
            return;
        case LinkKind::NewWindow:
            *out << "NewWindow";
            return;
        case LinkKind::UnaskedWindow:
            *out << "UnaskedWindow";
            return;
        case LinkKind::Download:
            *out << "Download";
            return;
    }
    *out << static_cast<int>(kind);
}

// Whatever is neither StayInView nor OpenInBrowser prints as Refuse, so a route added to the enum
// needs a branch of its own here or failure messages will name it wrongly.
void PrintTo(LinkRoute route, std::ostream* out) {
    *out << (route == LinkRoute::StayInView      ? "StayInView"
             : route == LinkRoute::OpenInBrowser ? "OpenInBrowser"
                                                 : "Refuse");
}

namespace {

// Short names for the expected routes keep each row of the table below on about one line, with its
// columns aligned.
constexpr LinkRoute Stay = LinkRoute::StayInView;
constexpr LinkRoute Browser = LinkRoute::OpenInBrowser;
constexpr LinkRoute Refuse = LinkRoute::Refuse;

// Where each address goes when the page navigates to it within the site, a frame in it does,
// the page follows a link to it on another site or goes there otherwise, a click opens it in a
// new window, a script opens it unasked, or it comes back as a download.
TEST(RouteLinkTest, EachSchemeGoesWhereItShould) {
    // One row is an address and the route expected for each of the seven kinds of link.
    struct Case {
        const char* url;
        // Rows are filled by position, so this order must match the table's columns: swapping two
        // fields changes the meaning of every row without a compile error. The mailto row, for
        // example, reads Browser for a navigation, Refuse in a frame, Browser when left by a link,
        // Refuse when left otherwise, Browser for a new window, Refuse unasked and Refuse as a
        // download.
        LinkRoute navigation, frame, leaveByLink, leaveOtherwise, newWindow, unasked, download;
    };
    // clang-format off
    const Case cases[] = {
        {"http://tv.quorin.example/live.asp",  Stay,    Stay,   Browser, Refuse, Browser, Refuse, Browser},
        {"https://www.quorin.example/a?b=c#d", Stay,    Stay,   Browser, Refuse, Browser, Refuse, Browser},
        {"HTTPS://WWW.QUORIN.EXAMPLE/",        Stay,    Stay,   Browser, Refuse, Browser, Refuse, Browser},
        {"HtTp://127.0.0.1:18080/",            Stay,    Stay,   Browser, Refuse, Browser, Refuse, Browser},
        {"mailto:tv@quorin.example",           Browser, Refuse, Browser, Refuse, Browser, Refuse, Refuse},
        {"MAILTO:tv@quorin.example?subject=hi", Browser, Refuse, Browser, Refuse, Browser, Refuse, Refuse},
        {"file:///etc/passwd",                 Refuse,  Refuse, Refuse,  Refuse, Refuse,  Refuse, Refuse},
        {"FILE:///etc/passwd",                 Refuse,  Refuse, Refuse,  Refuse, Refuse,  Refuse, Refuse},
        {"data:text/html,<h1>hi</h1>",         Refuse,  Refuse, Refuse,  Refuse, Refuse,  Refuse, Refuse},
        {"javascript:alert(1)",                Refuse,  Refuse, Refuse,  Refuse, Refuse,  Refuse, Refuse},
        {"ftp://ftp.quorin.example/file.zip",  Refuse,  Refuse, Refuse,  Refuse, Refuse,  Refuse, Refuse},
        {"qrc:/assets/quorin.ico",             Refuse,  Refuse, Refuse,  Refuse, Refuse,  Refuse, Refuse},
        {"chrome://crash",                     Refuse,  Refuse, Refuse,  Refuse, Refuse,  Refuse, Refuse},
        {"chrome://settings",                  Refuse,  Refuse, Refuse,  Refuse, Refuse,  Refuse, Refuse},
        {"view-source:http://tv.quorin.example/", Refuse, Refuse, Refuse, Refuse, Refuse, Refuse, Refuse},
        {"about:blank",                        Refuse,  Stay,   Refuse,  Refuse, Refuse,  Refuse, Refuse},
        {"about:srcdoc",                       Refuse,  Stay,   Refuse,  Refuse, Refuse,  Refuse, Refuse},
        {"about:config",                       Refuse,  Refuse, Refuse,  Refuse, Refuse,  Refuse, Refuse},
        {"ws://tv.quorin.example/live",        Refuse,  Refuse, Refuse,  Refuse, Refuse,  Refuse, Refuse},
        {"wss://tv.quorin.example/live",       Refuse,  Refuse, Refuse,  Refuse, Refuse,  Refuse, Refuse},
        {"blob:http://tv.quorin.example/8a6f0e2c-1111-2222-3333-444455556666",
                                               Refuse,  Refuse, Refuse,  Refuse, Refuse,  Refuse, Refuse},
        {"/relative/page.htm",                 Refuse,  Refuse, Refuse,  Refuse, Refuse,  Refuse, Refuse},
        {"page.htm",                           Refuse,  Refuse, Refuse,  Refuse, Refuse,  Refuse, Refuse},
        {"",                                   Refuse,  Refuse, Refuse,  Refuse, Refuse,  Refuse, Refuse},
        {"http:no-host",                       Refuse,  Refuse, Refuse,  Refuse, Refuse,  Refuse, Refuse},
        {"http://",                            Refuse,  Refuse, Refuse,  Refuse, Refuse,  Refuse, Refuse},
    };
    // clang-format on
    for (const Case& c : cases) {
        // QUrl lowers the case of scheme and host while parsing, which is why the capitalised rows
        // expect the same routes as the plain ones. The empty, relative and hostless rows still
        // reach RouteLink and must be refused there.
        const QUrl url(QString::fromUtf8(c.url));
        EXPECT_EQ(RouteLink(url, LinkKind::Navigation), c.navigation) << c.url;
        // The two about: pages that stay do so only in a frame, while about:config is refused
        // there too, so the scheme alone does not decide.
        EXPECT_EQ(RouteLink(url, LinkKind::FrameNavigation), c.frame) << c.url;
        EXPECT_EQ(RouteLink(url, LinkKind::LeaveByLink), c.leaveByLink) << c.url;
        // The same http address that goes to the browser when a link leads to it is refused here,
        // so a redirect or a submitted form cannot open the browser.
        EXPECT_EQ(RouteLink(url, LinkKind::LeaveOtherwise), c.leaveOtherwise) << c.url;
        EXPECT_EQ(RouteLink(url, LinkKind::NewWindow), c.newWindow) << c.url;
        EXPECT_EQ(RouteLink(url, LinkKind::UnaskedWindow), c.unasked) << c.url;
        // A web address goes on to the browser as a download, but a mailto address does not,
        // although a click for a new window may open it.
        EXPECT_EQ(RouteLink(url, LinkKind::Download), c.download) << c.url;
    }
}

// What a move of the page's main frame is, by where it goes and how the engine says it came
// about, for a site of two hosts (one given with a port and in capitals).
TEST(RouteLinkTest, MainFrameKeepsToTheSitesHosts) {
    const SiteHosts site({QUrl(QStringLiteral("http://tv.quorin.example/LIve.Asp")),
                          QUrl(QStringLiteral("http://WWW.Quorin.Example:8080/gg.htm"))});
    using Page = QWebEnginePage;
    constexpr LinkKind Within = LinkKind::Navigation;
    constexpr LinkKind ByLink = LinkKind::LeaveByLink;
    constexpr LinkKind Otherwise = LinkKind::LeaveOtherwise;
    struct Case {
        const char* url;
        // How the engine says the move came about. It matters only for web addresses on another
        // host, where LinkClicked gives ByLink, Typed gives Within and the other types listed give
        // Otherwise.
        Page::NavigationType type;
        // Within does not mean the address will load: it leaves the choice to RouteLink. A
        // redirect to the mailto address is Within, and the first table then sends that navigation
        // to the browser, while file: is Within and refused.
        LinkKind kind;
    };
    // clang-format off
    const Case cases[] = {
        // Within the site, every way stays a navigation: the site's own redirects included.
        {"http://tv.quorin.example/other.htm",     Page::NavigationTypeLinkClicked,   Within},
        {"http://tv.quorin.example/other.htm",     Page::NavigationTypeRedirect,      Within},
        {"http://tv.quorin.example/other.htm",     Page::NavigationTypeFormSubmitted, Within},
        {"http://tv.quorin.example/other.htm",     Page::NavigationTypeOther,         Within},
        {"http://tv.quorin.example/other.htm",     Page::NavigationTypeBackForward,   Within},
        {"http://tv.quorin.example/other.htm",     Page::NavigationTypeReload,        Within},
        {"http://www.quorin.example/lx.htm",       Page::NavigationTypeRedirect,      Within},
        {"https://TV.QUORIN.EXAMPLE:8443/x",       Page::NavigationTypeLinkClicked,   Within},
        {"http://www.quorin.example:9/",           Page::NavigationTypeOther,         Within},
        // Another site: a link (or a script's location) is told from every other way.
        {"http://elsewhere.example/login",         Page::NavigationTypeLinkClicked,   ByLink},
        {"http://elsewhere.example/login",         Page::NavigationTypeRedirect,      Otherwise},
        {"http://elsewhere.example/login",         Page::NavigationTypeFormSubmitted, Otherwise},
        {"http://elsewhere.example/login",         Page::NavigationTypeOther,         Otherwise},
        {"http://elsewhere.example/login",         Page::NavigationTypeBackForward,   Otherwise},
        {"http://elsewhere.example/login",         Page::NavigationTypeReload,        Otherwise},
        // What the program loads itself is its own business.
        {"http://elsewhere.example/login",         Page::NavigationTypeTyped,         Within},
        // Near the site's names is not on them.
        {"http://quorin.example/",                 Page::NavigationTypeRedirect,      Otherwise},
        {"http://evil.tv.quorin.example/",         Page::NavigationTypeRedirect,      Otherwise},
        {"http://tv.quorin.example.evil.test/",    Page::NavigationTypeRedirect,      Otherwise},
        {"http://tv.quorin.example@evil.test/",    Page::NavigationTypeRedirect,      Otherwise},
        {"http://tv.quorin.example./",             Page::NavigationTypeRedirect,      Otherwise},
        {"http://127.0.0.1/",                      Page::NavigationTypeLinkClicked,   ByLink},
        // Other schemes are RouteLink's, as any navigation.
        {"mailto:tv@quorin.example",               Page::NavigationTypeRedirect,      Within},
        {"file:///etc/passwd",                     Page::NavigationTypeLinkClicked,   Within},
        {"ftp://tv.quorin.example/",               Page::NavigationTypeRedirect,      Within},
    };
    // clang-format on
    for (const Case& c : cases) {
        const QUrl url(QString::fromUtf8(c.url));
        // Several rows share one address, so the message adds the type, printed as a number, to
        // tell which row failed.
        EXPECT_EQ(MainFrameLinkKind(url, c.type, site), c.kind)
            << c.url << " (type " << c.type << ")";
    }
}

}  // namespace
}  // namespace quorin
