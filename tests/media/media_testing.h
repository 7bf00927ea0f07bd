// SPDX-License-Identifier: MIT
// A window like the portal's for the media tests: a tab control with a portal web view on each
// page, pages served by a SiteServer on a free port, and what each tab's video is doing.
#pragma once

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QWebEnginePage>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <ostream>

#include "app/page_texts.h"
#include "platform/qt/skin_widgets.h"
#include "platform/web/portal_web_view.h"
#include "platform/web/web_profile.h"
#include "platform/web/web_room.h"
#include "tests/support/gui_testing.h"
#include "tests/support/portal_like_window.h"
#include "tests/support/web_testing.h"
#include "tools/site/site_server.h"

namespace quorin {

// What the live page's video is doing.
struct Video {
    bool found = false;
    bool paused = true;
    bool muted = false;
    double currentTime = 0;
    int decodedFrames = 0;
    int readyState = 0;
    double volume = 1;
};

// A page whose video sits in a frame of another origin (localhost beside 127.0.0.1): the page
// can't look into the frame, so the frame's page tells it what its video does, ten times a
// second, in the page's own world. Tests read it as window.framedVideo of the outer page.
inline constexpr char kCrossOriginFramePage[] = R"html(<!doctype html>
<body style="margin:0"><iframe id="player" style="border:0;width:696px;height:420px"></iframe>
<script>
document.getElementById('player').src = location.href.replace('127.0.0.1', 'localhost')
    .replace('/outer.htm', '/inner.htm');
window.addEventListener('message', function (event) {
    if (event.data && event.data.video) window.framedVideo = event.data.video;
});
</script></body>)html";

inline constexpr char kCrossOriginInnerPage[] = R"html(<!doctype html>
<body style="margin:0;background:#000">
<video autoplay playsinline data-playlist="/live/channel.m3u8" style="width:640px;height:360px"
 data-type='video/mp4; codecs="avc1.42C01E, mp4a.40.2"'></video>
<script src="/live/live_player.js"></script>
<script>
setInterval(function () {
    var v = document.querySelector('video');
    parent.postMessage({video: [v.paused, v.muted, v.currentTime,
        v.getVideoPlaybackQuality().totalVideoFrames, v.readyState, v.volume]}, '*');
}, 100);
</script></body>)html";

// A window like the portal's: a tab control with a web view on each page. Tab 0 is in view
// from the start; the others have never been shown.
class MediaTest : public ::testing::Test {
  protected:
    static constexpr int kTabs = 3;

    void SetUp() override {
        ASSERT_TRUE(site.Start());
        site.SetBody("/outer.htm", kCrossOriginFramePage, "text/html");
        site.SetBody("/inner.htm", kCrossOriginInnerPage, "text/html");
        room =
            std::make_unique<WebRoom>(profile, SiteHostsOf(MainWindowDefinition()), WebPageTexts());
        testing::PortalLikeWindow made = testing::MakePortalLikeWindow(
            {QStringLiteral("live"), QStringLiteral("two"), QStringLiteral("three")},
            [this](QWidget* page) { return room->makeView(page); });
        window = std::move(made.window);
        tabs = made.tabs;
        std::copy(made.views.begin(), made.views.end(), views.begin());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QUrl Url(const char* path) const {
        return QUrl(
            QStringLiteral("http://127.0.0.1:%1%2").arg(site.Port()).arg(QLatin1String(path)));
    }

    ::testing::AssertionResult Load(int tab, const char* path) {
        return testing::LoadPage(views[tab], Url(path));
    }

    static QVariant Eval(PortalWebView* target, const QString& script) {
        return testing::Eval(target, script);
    }

    Video VideoOf(int tab) {
        const QVariantList fields =
            Eval(views[tab],
                 QStringLiteral("(function () { var v = document.querySelector('video');"
                                " try { v = v || (frames[0] && frames[0].document"
                                ".querySelector('video')); } catch (e) {}"
                                " if (!v) return window.framedVideo || [];"
                                " return [v.paused, v.muted, v.currentTime,"
                                " v.getVideoPlaybackQuality().totalVideoFrames, v.readyState,"
                                " v.volume];"
                                "})()"))
                .toList();
        if (fields.size() != 6) return {};
        return {true,
                fields[0].toBool(),
                fields[1].toBool(),
                fields[2].toDouble(),
                fields[3].toInt(),
                fields[4].toInt(),
                fields[5].toDouble()};
    }

    // Until the tab's video plays and has shown `frames` more frames than it had.
    bool WaitForPlaying(int tab, int frames = 25, int deadlineMs = 20000) {
        const int from = VideoOf(tab).decodedFrames;
        return testing::WaitUntil(
            [&] {
                const Video video = VideoOf(tab);
                return video.found && !video.paused && video.decodedFrames >= from + frames;
            },
            deadlineMs);
    }

    void ShowTab(int tab) { tabs->tabBar()->setCurrentIndex(tab); }

    site::SiteServer site;
    WebProfile profile{WebProfileFolders::None()};  // outlives the room and its pages
    std::unique_ptr<WebRoom> room;                  // outlives the window and its views
    std::unique_ptr<QWidget> window;
    SkinTabControl* tabs = nullptr;
    std::array<PortalWebView*, kTabs> views{};
};

}  // namespace quorin
