// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <QString>
#include <QUrl>

#include "app/definitions.h"
#include "app/window_registry.h"
#include "platform/qt/url.h"
#include "platform/web/site_bounds.h"

namespace quorin {
namespace {

QUrl Url(const char* text) {
    return QUrl(QString::fromUtf8(text));
}

// The web's scheme is http and https alone, in letters of either case; a web address has it, is
// valid and names a host.
TEST(WebAddressTest, TheWebsSchemeAndAPageAddress) {
    struct Case {
        const char* url;
        bool scheme;
        bool address;
    };
    const Case cases[] = {
        {"http://tv.quorin.example/LIve.Asp", true, true},
        {"https://tv.quorin.example:8443/", true, true},
        {"HTTPS://TV.QUORIN.EXAMPLE/", true, true},
        {"HtTp://127.0.0.1:18797/lx.htm", true, true},
        {"http://[::1]:8080/", true, true},
        {"http://user@tv.quorin.example/", true, true},
        {"http:///lx.htm", true, false},
        {"https:", true, false},
        {"http://tv.quorin.example:99999/", true, false},  // no such port: not a valid address
        {"httpx://tv.quorin.example/", false, false},
        {"ftp://tv.quorin.example/", false, false},
        {"ws://tv.quorin.example/", false, false},
        {"file:///etc/passwd", false, false},
        {"view-source:http://tv.quorin.example/", false, false},
        {"mailto:tv@quorin.example", false, false},
        {"about:blank", false, false},
        {"javascript:alert(1)", false, false},
        {"//tv.quorin.example/lx.htm", false, false},
        {"/lx.htm", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsWebScheme(Url(c.url)), c.scheme) << c.url;
        EXPECT_EQ(IsWebAddress(Url(c.url)), c.address) << c.url;
    }
}

// A host is the site's exactly, whatever the case of its letters, the port or http and https;
// a name near it (a part of it, a name under it or over it, one it begins) is another site's.
TEST(SiteHostsTest, AHostIsTheSitesExactly) {
    const SiteHosts site({Url("http://tv.quorin.example/LIve.Asp"),
                          Url("http://WWW.Quorin.Example:8080/gg.htm"),
                          Url("http://127.0.0.1:18797/lx.htm")});
    struct Case {
        const char* url;
        bool site;
    };
    const Case cases[] = {
        {"http://tv.quorin.example/other.htm", true},
        {"HTTP://TV.QUORIN.EXAMPLE/", true},
        {"https://tv.quorin.example:8443/", true},
        {"http://www.quorin.example/", true},
        {"http://www.quorin.example:8080/x", true},
        {"http://127.0.0.1:40000/", true},
        {"http://elsewhere.example/", false},
        {"http://quorin.example/", false},
        {"http://evil.tv.quorin.example/", false},
        {"http://tv.quorin.example.evil.test/", false},
        {"http://tv.quorin.example@evil.test/", false},
        {"http://tv.quorin.example./", false},
        {"http://127.0.0.2/", false},
        {"http://localhost:18797/", false},
        {"ftp://tv.quorin.example/", false},
        {"ws://tv.quorin.example/", false},
        {"view-source:http://tv.quorin.example/", false},
        {"mailto:tv@quorin.example", false},
        {"/lx.htm", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(site.contains(Url(c.url)), c.site) << c.url;
    EXPECT_FALSE(SiteHosts().contains(Url("http://tv.quorin.example/")));
}

// clang-format off
constexpr ControlDefinition kPagesAndOthers[] = {
    {.kind = ControlKind::WebView, .name = "live", .url = "http://TV.quorin.example:18080/LIve.Asp"},
    // Without a scheme, as the host reads it: http.
    {.kind = ControlKind::WebView, .name = "sponsors", .url = "www.quorin.example/gg02.htm"},
    // GBK bytes in the address, as the guide's has them.
    {.kind = ControlKind::WebView, .name = "guide", .url = "http://guide.quorin.example/?\xBD\xDA\xC4\xBF"},
    {.kind = ControlKind::Label, .name = "label", .caption = "http://label.example/"},
    {.kind = ControlKind::PushButton, .name = "button", .url = "http://button.example/"},
};
// clang-format on

// The site is the hosts of the window's web views, and only theirs.
TEST(SiteHostsTest, TheSiteIsTheHostsOfTheWindowsWebViews) {
    const SiteHosts site = SiteHostsOf(WindowDefinition{.controls = kPagesAndOthers});
    EXPECT_TRUE(site.contains(Url("http://tv.quorin.example/other.htm")));
    EXPECT_TRUE(site.contains(Url("http://www.quorin.example/lx.htm")));
    EXPECT_TRUE(site.contains(Url("http://guide.quorin.example/")));
    EXPECT_FALSE(site.contains(Url("http://label.example/")));
    EXPECT_FALSE(site.contains(Url("http://button.example/")));
    EXPECT_FALSE(site.contains(Url("http://quorin.example/")));
}

// Each of the portal's pages is on its site, as the host loads it.
TEST(SiteHostsTest, EveryPageOfThePortalIsOnItsSite) {
    const WindowDefinition& main = MainWindowDefinition();
    const SiteHosts site = SiteHostsOf(main);
    int pages = 0;
    for (const ControlDefinition& control : main.controls) {
        if (control.kind != ControlKind::WebView) continue;
        ++pages;
        EXPECT_TRUE(site.contains(UrlFromText(control.url))) << control.url;
    }
    EXPECT_GT(pages, 0);
}

}  // namespace
}  // namespace quorin
