// SPDX-License-Identifier: MIT
// The live channel in the portal's web views, on the tests' private session bus: it starts by
// itself with sound, a page never shown stays silent until it is shown, only one page is heard,
// and the engine keeps the screen awake while the channel plays.
#include <gtest/gtest.h>
#include <QProcess>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QWebEnginePage>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/qt/heard_page.h"
#include "platform/qt/page_media.h"
#include "platform/qt/portal_web_view.h"
#include "platform/qt/skin_widgets.h"
#include "tests/platform/gui_testing.h"
#include "tools/site/site_server.h"

namespace quorin {
namespace {

using testing::WaitUntil;

// What the live page's video is doing.
struct Video {
    bool found = false;
    bool paused = true;
    bool muted = false;
    double currentTime = 0;
    int decodedFrames = 0;
    int readyState = 0;
};

// A window like the portal's: a tab control with a web view on each page. Tab 0 is in view
// from the start; the others have never been shown.
class MediaTest : public ::testing::Test {
  protected:
    static constexpr int kTabs = 3;

    void SetUp() override {
        ASSERT_TRUE(site.Start());
        window = std::make_unique<QWidget>();
        window->setFixedSize(698, 498);
        tabs = new SkinTabControl(
            {QStringLiteral("live"), QStringLiteral("two"), QStringLiteral("three")}, QFont(),
            window.get());
        tabs->setGeometry(0, 22, 696, 444);
        for (int i = 0; i < kTabs; ++i) {
            views[i] = new PortalWebView(tabs->page(i));
            views[i]->setGeometry(1, 0, 696, 420);
        }
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QUrl Url(const char* path) const {
        return QUrl(
            QStringLiteral("http://127.0.0.1:%1%2").arg(site.Port()).arg(QLatin1String(path)));
    }

    ::testing::AssertionResult Load(int tab, const char* path) {
        QSignalSpy finished(views[tab], &QWebEngineView::loadFinished);
        views[tab]->load(Url(path));
        if (!finished.wait(20000) || !finished.first().at(0).toBool())
            return ::testing::AssertionFailure() << "no page at " << path;
        return ::testing::AssertionSuccess();
    }

    static QVariant Eval(PortalWebView* target, const QString& script) {
        auto result = std::make_shared<std::optional<QVariant>>();
        target->page()->runJavaScript(script, [result](const QVariant& value) { *result = value; });
        WaitUntil([&] { return result->has_value(); }, 10000);
        return result->value_or(QVariant());
    }

    Video VideoOf(int tab) {
        const QVariantList fields =
            Eval(views[tab],
                 QStringLiteral("(function () { var v = document.querySelector('video') ||"
                                " (frames[0] && frames[0].document.querySelector('video'));"
                                " if (!v) return [];"
                                " return [v.paused, v.muted, v.currentTime,"
                                " v.getVideoPlaybackQuality().totalVideoFrames, v.readyState];"
                                "})()"))
                .toList();
        if (fields.size() != 5) return {};
        return {true,
                fields[0].toBool(),
                fields[1].toBool(),
                fields[2].toDouble(),
                fields[3].toInt(),
                fields[4].toInt()};
    }

    // Until the tab's video plays and has shown `frames` more frames than it had.
    bool WaitForPlaying(int tab, int frames = 25, int deadlineMs = 20000) {
        const int from = VideoOf(tab).decodedFrames;
        return WaitUntil(
            [&] {
                const Video video = VideoOf(tab);
                return video.found && !video.paused && video.decodedFrames >= from + frames;
            },
            deadlineMs);
    }

    void ShowTab(int tab) { tabs->tabBar()->setCurrentIndex(tab); }

    site::SiteServer site;
    std::unique_ptr<QWidget> window;
    SkinTabControl* tabs = nullptr;
    std::array<PortalWebView*, kTabs> views{};
};

// The live page plays the channel by itself, with sound, and goes on past the end of the
// clip it loops.
TEST_F(MediaTest, LiveChannelStartsWithSound) {
    ASSERT_TRUE(Load(0, "/LIve.Asp"));
    ASSERT_TRUE(WaitForPlaying(0)) << "paused: " << VideoOf(0).paused;
    const Video video = VideoOf(0);
    EXPECT_FALSE(video.muted);
    EXPECT_FALSE(views[0]->page()->isAudioMuted());
    EXPECT_TRUE(WaitUntil([&] { return views[0]->page()->recentlyAudible(); }, 10000));
    // The channel is a 10 s clip played over and over: it must not stop at the seam.
    const double seam = (static_cast<int>(video.currentTime) / 10 + 1) * 10.0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            const Video now = VideoOf(0);
            return !now.paused && now.currentTime > seam + 1;
        },
        25000))
        << "stuck at " << VideoOf(0).currentTime << ", seam at " << seam;
}

// Pages that would start media in a tab nobody has opened: by the autoplay attribute, by a
// script's play(), and from a frame.
struct HeldCase {
    const char* name;
    const char* page;
};

constexpr char kPlayedByScript[] = R"html(<!doctype html>
<video data-playlist="/live/channel.m3u8"
 data-type='video/mp4; codecs="avc1.42C01E, mp4a.40.2"'></video>
<script src="/live/live_player.js"></script>
<script>
document.body.dataset.played = 'no';
document.querySelector('video').play().then(function () { document.body.dataset.played = 'yes'; });
</script>)html";

constexpr char kFramed[] = R"html(<!doctype html>
<body style="margin:0"><iframe src="/LIve.Asp" style="border:0;width:696px;height:420px"></iframe></body>)html";

class HeldUntilShown : public MediaTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldUntilShown, NothingPlaysUntilTheTabIsShown) {
    site.SetBody("/played.htm", kPlayedByScript, "text/html");
    site.SetBody("/framed.htm", kFramed, "text/html");
    ASSERT_TRUE(Load(1, GetParam().page));
    // Enough of the channel is there to play (autoplay would have started by now)...
    ASSERT_TRUE(WaitUntil([&] { return VideoOf(1).readyState >= 3; }));
    const Video before = VideoOf(1);
    QTest::qWait(2000);
    // ...but nothing moves: beyond the first few frames the engine decodes to have a picture,
    // nothing is decoded, and no sound is made.
    const Video after = VideoOf(1);
    EXPECT_TRUE(after.paused);
    EXPECT_EQ(after.decodedFrames, before.decodedFrames);
    EXPECT_LE(after.decodedFrames, 5);
    EXPECT_EQ(after.currentTime, before.currentTime);
    EXPECT_FALSE(views[1]->page()->recentlyAudible());

    ShowTab(1);
    EXPECT_TRUE(WaitForPlaying(1)) << "paused: " << VideoOf(1).paused;
    if (std::string(GetParam().page) == "/played.htm") {
        EXPECT_EQ(Eval(views[1], QStringLiteral("document.body.dataset.played")).toString(),
                  QStringLiteral("yes"));
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, HeldUntilShown,
                         ::testing::Values(HeldCase{"Autoplay", "/LIve.Asp"},
                                           HeldCase{"PlayFromScript", "/played.htm"},
                                           HeldCase{"InAFrame", "/framed.htm"}),
                         [](const auto& held) { return std::string(held.param.name); });

// Two tabs play the channel, a third shows the programme guide. As the user goes from tab to
// tab, only the page the rule picks is unmuted.
TEST_F(MediaTest, OnlyThePickedPageIsHeard) {
    ASSERT_TRUE(Load(0, "/LIve.Asp"));
    ASSERT_TRUE(Load(1, "/LIve.Asp"));
    ASSERT_TRUE(Load(2, "/"));
    ASSERT_TRUE(WaitForPlaying(0));
    HeardPage* heard = HeardPage::forWindow(window.get());

    struct Step {
        const char* what;
        int show;
        int heard;
    };
    const Step steps[] = {
        {"the channel in view", 0, 0},
        {"the guide in view, the channel left playing", 2, 0},
        {"the second channel in view, playing too", 1, 1},
        {"the guide in view, the second channel left playing", 2, 1},
        {"back to the first channel", 0, 0},
    };
    for (const Step& step : steps) {
        ShowTab(step.show);
        if (step.show == 1) {
            ASSERT_TRUE(WaitForPlaying(1)) << step.what;
        }
        const bool settled = WaitUntil(
            [&] {
                for (int tab = 0; tab < 2; ++tab)
                    if (views[tab]->page()->isAudioMuted() != (tab != step.heard)) return false;
                return views[2]->page()->isAudioMuted();
            },
            10000);
        EXPECT_TRUE(settled) << step.what << ": muted " << views[0]->page()->isAudioMuted()
                             << views[1]->page()->isAudioMuted()
                             << views[2]->page()->isAudioMuted();
        EXPECT_EQ(heard->heardPage(), views[step.heard]->page()) << step.what;
        // Both channels still play; one of them only is heard.
        EXPECT_FALSE(VideoOf(0).paused) << step.what;
        if (step.show == 1 || step.heard == 1) {
            EXPECT_FALSE(VideoOf(1).paused) << step.what;
        }
    }
}

// The desktop's media controls act on a page's media through these.
TEST_F(MediaTest, PageMediaActions) {
    const auto query = [](QWebEnginePage* page) {
        auto state = std::make_shared<std::optional<PageMediaState>>();
        QueryPageMedia(page, [state](PageMediaState answer) { *state = answer; });
        WaitUntil([&] { return state->has_value(); }, 10000);
        return state->value_or(PageMediaState{PageMediaState::Playback::Stopped, -1});
    };
    using Playback = PageMediaState::Playback;
    ASSERT_TRUE(Load(0, "/LIve.Asp"));
    ASSERT_TRUE(Load(2, "/"));
    ASSERT_TRUE(WaitForPlaying(0));
    QWebEnginePage* page = views[0]->page();
    EXPECT_EQ(query(page).playback, Playback::Playing);
    EXPECT_EQ(query(views[2]->page()).playback, Playback::Stopped);  // the guide has no media

    PausePageMedia(page);
    EXPECT_TRUE(WaitUntil([&] { return VideoOf(0).paused; }, 10000));
    EXPECT_EQ(query(page).playback, Playback::Paused);

    SetPageMediaVolume(page, 0.25);
    EXPECT_TRUE(WaitUntil([&] { return query(page).volume == 0.25; }, 10000));
    SetPageMediaVolume(page, 7);
    EXPECT_TRUE(WaitUntil([&] { return query(page).volume == 1.0; }, 10000));

    PlayPageMedia(page);
    EXPECT_TRUE(WaitForPlaying(0));
    EXPECT_EQ(query(page).playback, Playback::Playing);
}

// The desktop's service that keeps the screen awake, played by tests/media/stand_in_inhibitor.py
// on the tests' bus: the lines it prints, one per call.
class StandInInhibitor {
  public:
    explicit StandInInhibitor(const char* kind) {
        process_.setProgram(QStringLiteral("/usr/bin/python3"));
        process_.setArguments({QStringLiteral(QUORIN_STAND_IN_INHIBITOR), QLatin1String(kind)});
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
    }
    ~StandInInhibitor() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(5000);
    }
    bool waitForLine(const QString& prefix, QString* found = nullptr, int deadlineMs = 20000) {
        return WaitUntil(
            [&] {
                while (process_.canReadLine())
                    lines_ << QString::fromUtf8(process_.readLine()).trimmed();
                for (const QString& line : lines_) {
                    if (!line.startsWith(prefix)) continue;
                    if (found) *found = line;
                    return true;
                }
                return false;
            },
            deadlineMs);
    }
    QStringList lines() const { return lines_; }

  private:
    QProcess process_;
    QStringList lines_;
};

class ScreenStaysAwake : public MediaTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ScreenStaysAwake, WhileTheChannelPlays) {
    StandInInhibitor inhibitor(GetParam());
    ASSERT_TRUE(inhibitor.waitForLine(QStringLiteral("ready"))) << "no stand-in on the bus";
    ASSERT_TRUE(Load(0, "/LIve.Asp"));
    ASSERT_TRUE(WaitForPlaying(0));
    QString inhibit;
    ASSERT_TRUE(inhibitor.waitForLine(QStringLiteral("Inhibit "), &inhibit))
        << inhibitor.lines().join(u'\n').toStdString();
    RecordProperty("inhibit", inhibit.toStdString());
    std::printf("stand-in %s saw: %s\n", GetParam(), qPrintable(inhibit));
    const QString cookie = inhibit.section(u' ', 1, 1);
    EXPECT_FALSE(inhibitor.waitForLine(QStringLiteral("UnInhibit"), nullptr, 2000))
        << "released while still playing";

    PausePageMedia(views[0]->page());
    ASSERT_TRUE(WaitUntil([&] { return VideoOf(0).paused; }, 10000));
    EXPECT_TRUE(inhibitor.waitForLine(QStringLiteral("UnInhibit ") + cookie))
        << inhibitor.lines().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Services, ScreenStaysAwake, ::testing::Values("freedesktop", "gnome"),
                         [](const auto& service) { return std::string(service.param); });

}  // namespace
}  // namespace quorin
