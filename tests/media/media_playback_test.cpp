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

#include "platform/web/heard_page.h"
#include "platform/web/page_lifecycle.h"
#include "platform/web/page_media.h"
#include "platform/web/portal_web_view.h"
#include "tests/media/media_testing.h"

namespace quorin {
namespace {

using testing::WaitUntil;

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
    // ...but nothing moves: beyond the frames the engine decodes ahead to have a picture,
    // nothing is decoded, and no sound is made. How many it decodes ahead depends on how busy
    // the machine is (up to 8 seen in a full run, where 5 was the rule when quiet): fewer than
    // a second's worth (25) shows the channel never played.
    const Video after = VideoOf(1);
    EXPECT_TRUE(after.paused);
    EXPECT_EQ(after.decodedFrames, before.decodedFrames);
    EXPECT_LT(after.decodedFrames, 25);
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
    HeardPage* heard = &room->heard();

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
        // The channels in view or heard play; one of them only is heard. A channel neither in
        // view nor heard is frozen three seconds after it was left, so it is not looked at.
        for (int tab = 0; tab < 2; ++tab) {
            if (tab == step.show || tab == step.heard) {
                EXPECT_FALSE(VideoOf(tab).paused) << step.what << ", tab " << tab;
            }
        }
    }
}

// The window's sound off: every page is muted while the rule goes on picking the page heard
// (another channel shown, the guide shown); back on, the page picked meanwhile is heard.
TEST_F(MediaTest, SoundOffMutesEveryPageUntilItIsBackOn) {
    ASSERT_TRUE(Load(0, "/LIve.Asp"));
    ASSERT_TRUE(Load(1, "/LIve.Asp"));
    ASSERT_TRUE(Load(2, "/"));
    ASSERT_TRUE(WaitForPlaying(0));
    HeardPage* heard = &room->heard();
    ASSERT_TRUE(WaitUntil([&] { return heard->heardPage() == views[0]->page(); }, 10000));
    const auto muted = [&] {
        std::string flags;
        for (PortalWebView* view : views) flags += view->page()->isAudioMuted() ? '1' : '0';
        return flags;
    };
    ASSERT_TRUE(WaitUntil([&] { return muted() == "011"; }, 10000)) << muted();

    heard->setSoundOff(true);
    EXPECT_TRUE(heard->soundOff());
    EXPECT_EQ(muted(), "111");

    struct Step {
        const char* what;
        int show;
        int heard;
    };
    const Step steps[] = {
        {"the second channel in view, playing too", 1, 1},
        {"the guide in view, the second channel left playing", 2, 1},
    };
    for (const Step& step : steps) {
        ShowTab(step.show);
        if (step.show == 1) {
            ASSERT_TRUE(WaitForPlaying(1)) << step.what;
        }
        // Once the page heard is picked again, the choice has been applied to every page.
        EXPECT_TRUE(WaitUntil(
            [&] {
                return views[step.show]->page()->isVisible() &&
                       heard->heardPage() == views[step.heard]->page();
            },
            10000))
            << step.what;
        EXPECT_EQ(muted(), "111") << step.what;
        EXPECT_FALSE(VideoOf(0).paused) << step.what;  // silent, not stopped
    }

    heard->setSoundOff(false);
    EXPECT_EQ(muted(), "101");
    EXPECT_FALSE(VideoOf(1).paused);
}

using State = QWebEnginePage::LifecycleState;

// Pages out of view that nobody hears are frozen: the programme guide, never shown, and a
// second channel held until its tab is first opened. The channel in view stays Active, and it
// stays so when the user goes to read the guide, because it is heard: its sound and picture go
// on all the while, and it is still playing, with sound, when the user comes back.
TEST_F(MediaTest, HiddenSilentPagesAreFrozenTheHeardChannelPlaysOn) {
    const auto state = [&](int tab) { return views[tab]->page()->lifecycleState(); };
    const auto freezeDeadline = static_cast<int>(PageLifecycle::kFreezeAfter.count()) + 10000;
    ASSERT_TRUE(Load(0, "/LIve.Asp"));
    ASSERT_TRUE(Load(1, "/LIve.Asp"));
    ASSERT_TRUE(Load(2, "/"));
    ASSERT_TRUE(WaitForPlaying(0));
    EXPECT_TRUE(WaitUntil([&] { return state(1) == State::Frozen; }, freezeDeadline));
    EXPECT_TRUE(WaitUntil([&] { return state(2) == State::Frozen; }, freezeDeadline));
    EXPECT_EQ(state(0), State::Active);

    ShowTab(2);
    EXPECT_TRUE(WaitUntil([&] { return state(2) == State::Active; }, 5000));
    // Longer than the freezing delay: the channel, out of view, is still Active, heard, and
    // its time runs on.
    const double before = VideoOf(0).currentTime;
    QTest::qWait(static_cast<int>(PageLifecycle::kFreezeAfter.count()) + 2000);
    EXPECT_EQ(state(0), State::Active);
    EXPECT_FALSE(views[0]->page()->isAudioMuted());
    EXPECT_TRUE(views[0]->page()->recentlyAudible());
    const Video hidden = VideoOf(0);
    EXPECT_FALSE(hidden.paused);
    EXPECT_GT(hidden.currentTime, before + 3) << "from " << before;

    ShowTab(0);
    EXPECT_TRUE(WaitForPlaying(0)) << "paused: " << VideoOf(0).paused;
    EXPECT_FALSE(views[0]->page()->isAudioMuted());
    EXPECT_TRUE(views[0]->page()->recentlyAudible());
    EXPECT_TRUE(WaitUntil([&] { return state(2) == State::Frozen; }, freezeDeadline));
}

// A frozen page comes back Active as soon as it is shown, and what it held while it was never
// shown (the autoplaying channel) starts then, with sound: nothing waits on a script of ours
// that could not run while the page was frozen.
TEST_F(MediaTest, FrozenPageWakesWhenShown) {
    const auto freezeDeadline = static_cast<int>(PageLifecycle::kFreezeAfter.count()) + 10000;
    ASSERT_TRUE(Load(1, "/LIve.Asp"));
    ASSERT_TRUE(WaitUntil([&] { return views[1]->page()->lifecycleState() == State::Frozen; },
                          freezeDeadline));
    ShowTab(1);
    EXPECT_TRUE(
        WaitUntil([&] { return views[1]->page()->lifecycleState() == State::Active; }, 5000));
    EXPECT_TRUE(WaitForPlaying(1)) << "paused: " << VideoOf(1).paused;
    EXPECT_FALSE(VideoOf(1).muted);
    EXPECT_TRUE(WaitUntil([&] { return views[1]->page()->recentlyAudible(); }, 10000));
}

// A channel left playing while another one is heard is frozen, and the engine pauses its media
// then; shown again, it plays on by itself, in the page or in a frame. A
// channel the user paused stays paused.
class FrozenWhilePlaying : public MediaTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(FrozenWhilePlaying, PlaysAgainWhenShown) {
    const auto freezeDeadline = static_cast<int>(PageLifecycle::kFreezeAfter.count()) + 10000;
    site.SetBody("/framed.htm", kFramed, "text/html");
    ASSERT_TRUE(Load(0, GetParam().page));
    ASSERT_TRUE(Load(1, "/LIve.Asp"));
    ASSERT_TRUE(WaitForPlaying(0));
    ShowTab(1);
    ASSERT_TRUE(WaitForPlaying(1));
    ASSERT_TRUE(WaitUntil([&] { return views[0]->page()->lifecycleState() == State::Frozen; },
                          freezeDeadline));

    ShowTab(0);
    EXPECT_TRUE(WaitForPlaying(0)) << "paused: " << VideoOf(0).paused;
    EXPECT_TRUE(WaitUntil([&] { return !views[0]->page()->isAudioMuted(); }, 10000));

    // Paused by hand, frozen, shown again: still paused.
    views[0]->media()->pause();
    ASSERT_TRUE(WaitUntil([&] { return VideoOf(0).paused; }, 10000));
    ShowTab(1);
    ASSERT_TRUE(WaitUntil([&] { return views[0]->page()->lifecycleState() == State::Frozen; },
                          freezeDeadline));
    ShowTab(0);
    ASSERT_TRUE(
        WaitUntil([&] { return views[0]->page()->lifecycleState() == State::Active; }, 5000));
    QTest::qWait(1000);
    EXPECT_TRUE(VideoOf(0).paused);
}

INSTANTIATE_TEST_SUITE_P(Pages, FrozenWhilePlaying,
                         ::testing::Values(HeldCase{"InThePage", "/LIve.Asp"},
                                           HeldCase{"InAFrame", "/framed.htm"}),
                         [](const auto& held) { return std::string(held.param.name); });

// The desktop's media controls and the stalled channel's watch see and drive a page's media
// through its PageMedia: in the page itself, or in a frame of another origin.
class PageMediaBridge : public MediaTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PageMediaBridge, SeesAndDrivesThePagesMedia) {
    using Playback = PageMediaState::Playback;
    ASSERT_TRUE(Load(0, GetParam()));
    ASSERT_TRUE(Load(2, "/"));
    ASSERT_TRUE(WaitForPlaying(0)) << "paused: " << VideoOf(0).paused;
    PageMedia* media = views[0]->media();
    ASSERT_NE(media, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return media->state().playback == Playback::Playing; }, 10000));
    EXPECT_TRUE(media->state().video);
    // The position goes up while it plays.
    const double from = media->state().position;
    EXPECT_TRUE(WaitUntil([&] { return media->state().position >= from + 2; }, 10000))
        << "position stays at " << media->state().position;
    // The guide has no media.
    EXPECT_EQ(views[2]->media()->state().playback, Playback::Stopped);

    media->pause();
    EXPECT_TRUE(WaitUntil([&] { return VideoOf(0).paused; }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return media->state().playback == Playback::Paused; }, 10000));
    const int frames = VideoOf(0).decodedFrames;
    QTest::qWait(1000);
    EXPECT_EQ(VideoOf(0).decodedFrames, frames) << "frames go on after the pause";

    for (const double volume : {0.25, 7.0}) {
        media->setVolume(volume);
        const double expected = std::min(volume, 1.0);
        EXPECT_TRUE(WaitUntil([&] { return VideoOf(0).volume == expected; }, 10000))
            << "volume " << VideoOf(0).volume << ", not " << expected;
        EXPECT_TRUE(WaitUntil([&] { return media->state().volume == expected; }, 10000));
    }

    media->play();
    EXPECT_TRUE(WaitForPlaying(0));
    EXPECT_TRUE(WaitUntil([&] { return media->state().playback == Playback::Playing; }, 10000));

    // A new document has no media until it says so (what the document before it said on its
    // way out may still come, and the new one's first word puts it right).
    ASSERT_TRUE(Load(0, "/"));
    EXPECT_TRUE(WaitUntil([&] { return media->state().playback == Playback::Stopped; }, 10000));
}

INSTANTIATE_TEST_SUITE_P(Frames, PageMediaBridge, ::testing::Values("/LIve.Asp", "/outer.htm"),
                         [](const auto& page) {
                             return std::string(page.param) == "/LIve.Asp"
                                        ? std::string("InThePage")
                                        : std::string("InAFrameOfAnotherOrigin");
                         });

// A page with one frame of another origin (/framing.htm?PAGE), whose messages to the page the
// page counts in window.heard: the portal's bridge in the main frame sees them too.
constexpr char kFramingPage[] = R"html(<!doctype html><body>
<iframe id="frame" style="width:200px;height:150px"></iframe>
<script>
document.getElementById('frame').src = location.href.replace('127.0.0.1', 'localhost')
    .replace(/\/framing\.htm\?(.*)$/, '/$1');
window.heard = 0;
window.addEventListener('message', function () { ++window.heard; });
</script></body>)html";
// A script of the page in the frame that posts a "playing" state in the bridge's own words,
// twenty times a second.
constexpr char kForger[] = R"html(<!doctype html><script>
setInterval(function () {
    parent.postMessage({quorinMediaBridge: 'state', secret: '',
        state: {playback: 'playing', volume: 1, video: true, position: 5}}, '*');
}, 50);
</script>)html";
// An advert's sound that is loaded and never played (a second of silence); the frame says
// when it is ready.
constexpr char kPausedAdvert[] = R"html(<!doctype html><audio preload="auto"></audio><script>
var rate = 8000, bytes = new ArrayBuffer(44 + rate), d = new DataView(bytes);
function text(at, s) { for (var i = 0; i < s.length; ++i) d.setUint8(at + i, s.charCodeAt(i)); }
text(0, 'RIFF'); d.setUint32(4, 36 + rate, true); text(8, 'WAVEfmt ');
d.setUint32(16, 16, true); d.setUint16(20, 1, true); d.setUint16(22, 1, true);
d.setUint32(24, rate, true); d.setUint32(28, rate, true); d.setUint16(32, 1, true);
d.setUint16(34, 8, true); text(36, 'data'); d.setUint32(40, rate, true);
for (var i = 0; i < rate; ++i) d.setUint8(44 + i, 128);
var audio = document.querySelector('audio');
audio.addEventListener('loadedmetadata', function () { parent.postMessage('ready', '*'); });
audio.src = URL.createObjectURL(new Blob([bytes], {type: 'audio/wav'}));
</script>)html";

struct UntrueFrame {
    const char* name;
    const char* path;  // the frame's page
    int messages;      // the page has heard this many from the frame when it has said its piece
};

// Neither says anything of the page's media: the first is not the portal's bridge, the
// second's media never played.
class UntrueFrames : public MediaTest, public ::testing::WithParamInterface<UntrueFrame> {};

TEST_P(UntrueFrames, SayNothingOfThePagesMedia) {
    site.SetBody("/framing.htm", kFramingPage, "text/html");
    site.SetBody("/forger.htm", kForger, "text/html");
    site.SetBody("/advert.htm", kPausedAdvert, "text/html");
    const std::string framing = std::string("/framing.htm?") + (GetParam().path + 1);
    ASSERT_TRUE(Load(0, framing.c_str()));
    ASSERT_TRUE(WaitUntil(
        [&] {
            return Eval(views[0], QStringLiteral("window.heard")).toInt() >= GetParam().messages;
        },
        20000));
    // What the bridge would have relayed has had time to reach the portal.
    QTest::qWait(1000);
    EXPECT_EQ(views[0]->media()->state().playback, PageMediaState::Playback::Stopped);
}

INSTANTIATE_TEST_SUITE_P(Frames, UntrueFrames,
                         ::testing::Values(UntrueFrame{"AScriptOfThePage", "/forger.htm", 20},
                                           UntrueFrame{"APausedAdvert", "/advert.htm", 1}),
                         [](const auto& frame) { return std::string(frame.param.name); });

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

    views[0]->media()->pause();
    ASSERT_TRUE(WaitUntil([&] { return VideoOf(0).paused; }, 10000));
    EXPECT_TRUE(inhibitor.waitForLine(QStringLiteral("UnInhibit ") + cookie))
        << inhibitor.lines().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Services, ScreenStaysAwake, ::testing::Values("freedesktop", "gnome"),
                         [](const auto& service) { return std::string(service.param); });

}  // namespace
}  // namespace quorin
