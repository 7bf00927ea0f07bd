// SPDX-License-Identifier: MIT
// The live channel's frames, taken at the channel's own rate: the view renders about 30 times a
// second for the 25 frames a second of the stand-in's channel, the video's frames are still
// presented (nearly all: a test beside others on two cores may drop a few, the benchmark shows
// the figure on a quiet machine), and a person moving the pointer over the page has the
// screen's rate back at once. The same in the mini player.
#include <QMouseEvent>
#include <QTest>
#include <chrono>
#include <iostream>

#include "platform/web/frame_pacer.h"
#include "platform/web/page_media.h"
#include "tests/media/media_testing.h"

namespace quorin {
namespace {

// Counts the renders of a view's page surface: each render of its scene paints it.
class RenderCount final : public QObject {
  public:
    explicit RenderCount(QWidget* surface) : surface_(surface) {
        surface->installEventFilter(this);
    }
    ~RenderCount() override {
        if (surface_) surface_->removeEventFilter(this);
    }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }

  private:
    QPointer<QWidget> surface_;
};

// The video's frames presented and decoded, as the page sees them at each frame it presents
// (requestVideoFrameCallback): `start` begins a count, `read` gives [presented, decoded] since.
constexpr char kCountFrames[] =
    "(function () { var v = document.querySelector('video'); if (!v) return false;"
    " window.framesFrom = null; if (window.framesWatched) return true;"
    " window.framesWatched = true;"
    " function seen(now, meta) {"
    "  window.framesNow = [meta.presentedFrames, v.getVideoPlaybackQuality().totalVideoFrames];"
    "  if (!window.framesFrom) window.framesFrom = window.framesNow;"
    "  v.requestVideoFrameCallback(seen); }"
    " v.requestVideoFrameCallback(seen); return true; })()";
constexpr char kFramesCounted[] =
    "window.framesFrom ? [window.framesNow[0] - window.framesFrom[0],"
    " window.framesNow[1] - window.framesFrom[1]] : []";

struct Rates {
    double renders = 0;    // renders of the page surface a second
    double presented = 0;  // the video's frames presented a second
    double decoded = 0;    // the video's frames decoded a second
};

std::ostream& operator<<(std::ostream& out, const Rates& rates) {
    return out << rates.renders << " renders, " << rates.presented << " presented, "
               << rates.decoded << " decoded a second";
}

class FramePacingTest : public MediaTest {
  protected:
    // What the live view does over `seconds`, `during` called every 30 ms meanwhile.
    Rates Measure(double seconds, const std::function<void()>& during = {}) {
        PortalWebView* view = views[0];
        RenderCount renders(view->focusProxy());
        EXPECT_TRUE(Eval(view, QString::fromLatin1(kCountFrames)).toBool());
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (during) during();
            QTest::qWait(30);
        }
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Rates rates;
        rates.renders = renders.count / took;
        const QVariantList frames = Eval(view, QString::fromLatin1(kFramesCounted)).toList();
        EXPECT_EQ(frames.size(), 2) << "the video presented no frame";
        if (frames.size() == 2) {
            rates.presented = frames[0].toDouble() / took;
            rates.decoded = frames[1].toDouble() / took;
        }
        std::cout << "over " << took << " s: " << rates << "\n";
        return rates;
    }

    // Moves the pointer a little over the live page.
    void MovePointer() {
        QWidget* surface = views[0]->focusProxy();
        step_ = (step_ + 7) % 100;
        QTest::mouseMove(surface, QPoint(100 + step_, 100 + step_ / 2));
    }

    void PlayLiveChannel() {
        room->stage().setTabs(tabs);
        ASSERT_TRUE(Load(0, "/LIve.Asp"));
        // Measured by the page over two seconds of playing at a time: on a busy machine one
        // of them may say 24 or 26 first.
        ASSERT_TRUE(
            testing::WaitUntil([&] { return views[0]->media()->state().frameRate == 25; }, 30000))
            << "the page told the video's rate as " << views[0]->media()->state().frameRate
            << ", not 25";
        QTest::qWait(1600);  // the pointer that reached the window meanwhile has gone quiet
    }

    int step_ = 0;
};

TEST_F(FramePacingTest, TheChannelIsTakenAtItsRateEveryFramePresentedUntilThePointerMoves) {
    PlayLiveChannel();
    const Rates paced = Measure(4);
    EXPECT_LE(paced.renders, 36) << paced;
    EXPECT_GE(paced.presented, 0.9 * paced.decoded) << paced;
    EXPECT_GE(paced.decoded, 23) << paced;

    const Rates moving = Measure(2, [&] { MovePointer(); });
    EXPECT_GE(moving.renders, 45) << "paced: " << paced << "; pointer moving: " << moving;

    QTest::qWait(1600);
    const Rates again = Measure(3);
    EXPECT_LE(again.renders, 36) << again;
    // What the pacer relies on in this Qt (the surface, its update timer) held throughout.
    const FramePacer* pacer = views[0]->findChild<FramePacer*>();
    ASSERT_NE(pacer, nullptr);
    EXPECT_TRUE(pacer->paces());
}

TEST_F(FramePacingTest, TheMiniPlayerIsPacedAsTheTabIs) {
    PlayLiveChannel();
    room->stage().toggleMiniPlayer();
    ASSERT_EQ(room->stage().placeOf(views[0]), PagePlace::MiniPlayer);
    QTest::qWait(1600);
    const Rates paced = Measure(4);
    EXPECT_LE(paced.renders, 36) << paced;
    EXPECT_GE(paced.presented, 0.9 * paced.decoded) << paced;
    EXPECT_GE(paced.decoded, 23) << paced;
}

}  // namespace
}  // namespace quorin
