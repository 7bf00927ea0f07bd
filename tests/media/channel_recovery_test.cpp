// SPDX-License-Identifier: MIT
// A live channel that stops moving is loaded again: when it is stalled (ChannelProgress), and
// the whole watch on a real page whose stream stops (ChannelRecovery).
#include <gtest/gtest.h>
#include <sys/types.h>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/web/channel_recovery.h"
#include "platform/web/crash_streak.h"
#include "platform/web/page_media.h"
#include "tests/media/media_testing.h"
#include "tools/site/channel_files.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;
using testing::WaitUntil;
using Playback = PageMediaState::Playback;

// One state after another, as a page reports them, and since when the video is stalled after
// each (seconds from the start; -1 for not stalled).
TEST(ChannelProgress, StalledOnlyWhenAVideoThatMovedStandsStillUnpaused) {
    struct Step {
        const char* what;
        PageMediaState state;
        int at;
        int stalledSince;
    };
    const PageMediaState video{Playback::Playing, 1, true, 0};
    const auto at = [](PageMediaState state, double position) {
        state.position = position;
        return state;
    };
    const PageMediaState paused{Playback::Paused, 1, true, 12};
    const PageMediaState sound{Playback::Playing, 1, false, 0};
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"moves, then stands still",
         {{"starts", at(video, 10), 0, -1},
          {"moves", at(video, 11), 1, 1},
          {"moves", at(video, 12), 2, 2},
          {"reports the same position", at(video, 12), 30, 2}}},
        {"never moved since it started (no data came)",
         {{"starts", at(video, 0), 0, -1}, {"still at 0", at(video, 0), 40, -1}}},
        {"paused by the user",
         {{"starts", at(video, 10), 0, -1},
          {"moves", at(video, 12), 2, 2},
          {"paused", paused, 3, -1},
          {"stays paused", paused, 60, -1},
          {"plays again: the wait starts then", at(video, 12), 70, 70}}},
        {"sound alone", {{"starts", at(sound, 10), 0, -1}, {"moves", at(sound, 11), 1, -1}}},
        {"no media any more",
         {{"starts", at(video, 10), 0, -1},
          {"moves", at(video, 11), 1, 1},
          {"gone", PageMediaState{}, 2, -1}}},
    };
    const auto start = ChannelProgress::Clock::time_point{};
    for (const Case& c : cases) {
        ChannelProgress progress;
        for (const Step& step : c.steps) {
            progress.observe(step.state, start + std::chrono::seconds(step.at));
            const std::optional<ChannelProgress::Clock::time_point> since = progress.stalledSince();
            const int got =
                since
                    ? static_cast<int>(
                          std::chrono::duration_cast<std::chrono::seconds>(*since - start).count())
                    : -1;
            EXPECT_EQ(got, step.stalledSince) << c.name << ": " << step.what;
        }
        progress.restart();
        EXPECT_FALSE(progress.stalledSince()) << c.name << ": after a new document";
    }
}

// The live page in tab 0, watched with a short stall limit (the portal's is 20 s); the
// channel's segments can be made to fail, as a lost stream does.
struct StallCase {
    const char* name;
    bool pausedFirst;     // the user paused the channel before it stalled
    bool addressAnswers;  // a plain request for the live page succeeds
    bool reloaded;
};

class StalledChannel : public MediaTest, public ::testing::WithParamInterface<StallCase> {
  protected:
    static constexpr auto kStalled = 3s;

    void StopTheStream(bool stop) {
        for (const site::ChannelFile& file : site::ChannelFiles())
            if (file.target.rfind("/live/seg", 0) == 0)
                site.SetFault(file.target, stop ? site::Fault::NotFound : site::Fault::None);
    }
    // Until the video, not paused, has not moved for a second and a half.
    bool WaitUntilStuck() {
        return WaitUntil(
            [&] {
                const Video before = VideoOf(0);
                QTest::qWait(1500);
                const Video after = VideoOf(0);
                return !after.paused && after.currentTime == before.currentTime;
            },
            30000);
    }
};

TEST_P(StalledChannel, ReloadedOnceWhenStuckUnpausedAndItsAddressAnswers) {
    const StallCase& c = GetParam();
    ChannelRecovery::Limits limits;
    limits.stalled = kStalled;
    new ChannelRecovery(views[0], room->heard(), limits);
    ASSERT_TRUE(Load(0, "/LIve.Asp"));
    ASSERT_TRUE(WaitForPlaying(0));
    QSignalSpy loads(views[0], &QWebEngineView::loadStarted);

    if (c.pausedFirst) {
        views[0]->media()->pause();
        ASSERT_TRUE(WaitUntil([&] { return VideoOf(0).paused; }, 10000));
    }
    if (!c.addressAnswers) site.SetFault("/LIve.Asp", site::Fault::ServerError);
    StopTheStream(true);
    if (!c.pausedFirst) {
        ASSERT_TRUE(WaitUntilStuck()) << "the stream did not stop";
    }

    if (!c.reloaded) {
        QTest::qWait(std::chrono::milliseconds(kStalled).count() + 5000);
        EXPECT_EQ(loads.count(), 0) << "reloaded";
        return;
    }
    EXPECT_TRUE(WaitUntil([&] { return loads.count() > 0; }, 20000)) << "not reloaded";
    EXPECT_EQ(views[0]->url().path(), QStringLiteral("/LIve.Asp"));

    // The stream comes back and plays; then stalls again within the minute: no second reload.
    StopTheStream(false);
    ASSERT_TRUE(WaitForPlaying(0, 25, 30000)) << "the reloaded channel does not play";
    StopTheStream(true);
    ASSERT_TRUE(WaitUntilStuck());
    QTest::qWait(std::chrono::milliseconds(kStalled).count() + 5000);
    EXPECT_EQ(loads.count(), 1) << "reloaded again within the minute";
}

INSTANTIATE_TEST_SUITE_P(Cases, StalledChannel,
                         ::testing::Values(StallCase{"Stuck", false, true, true},
                                           StallCase{"PausedByTheUser", true, true, false},
                                           StallCase{"AddressDoesNotAnswer", false, false, false}),
                         [](const auto& stall) { return std::string(stall.param.name); });

// The live page in tab 0, watched with a short stall limit, whose renderer dies at every load.
using CrashedChannel = MediaTest;

// After the third crash in a row the view leaves the page crashed for a person to reload
// (PortalWebView). The last state its dead document reported, a channel playing that then
// stood still, is no stalled channel: the site is not asked for the page, nor is it reloaded.
TEST_F(CrashedChannel, PageLeftCrashedIsNeitherAskedForNorReloaded) {
    constexpr auto kStalled = 3s;
    ChannelRecovery::Limits limits;
    limits.stalled = kStalled;
    new ChannelRecovery(views[0], room->heard(), limits);
    ASSERT_TRUE(Load(0, "/LIve.Asp"));
    for (std::size_t crash = 1; crash <= CrashStreak::kInARow; ++crash) {
        SCOPED_TRACE(crash);
        // Long enough for the page to have told the portal of its position moving (about once
        // a second).
        ASSERT_TRUE(WaitForPlaying(0, 75, 30000)) << "the channel does not play";
        const qint64 pid = views[0]->page()->renderProcessPid();
        ASSERT_GT(pid, 0);
        QSignalSpy ended(views[0]->page(), &QWebEnginePage::renderProcessTerminated);
        QSignalSpy loads(views[0], &QWebEngineView::loadFinished);
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
        ASSERT_TRUE(WaitUntil([&] { return !ended.isEmpty(); }, 10000));
        if (crash < CrashStreak::kInARow) {
            ASSERT_TRUE(WaitUntil([&] { return !loads.isEmpty(); }, 20000)) << "not reloaded";
        }
    }
    ASSERT_TRUE(views[0]->crashed());
    const auto asked = [&] {
        int n = 0;
        for (const site::RequestRecord& request : site.Requests())
            n += request.target == "/LIve.Asp";
        return n;
    };
    const int before = asked();
    QSignalSpy loads(views[0], &QWebEngineView::loadStarted);

    QTest::qWait(std::chrono::milliseconds(kStalled).count() + 5000);
    EXPECT_EQ(loads.count(), 0) << "reloaded";
    EXPECT_EQ(asked(), before) << "the site was asked for the crashed page";
    EXPECT_TRUE(views[0]->crashed());
}

}  // namespace
}  // namespace quorin
