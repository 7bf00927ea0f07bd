// SPDX-License-Identifier: MIT
#include "platform/web/frame_pacer.h"

#include <QCoreApplication>
#include <QScreen>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/product.h"
#include "platform/web/page_media.h"
#include "platform/web/page_surface.h"
#include "platform/web/portal_web_view.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;

constexpr int kMostRefreshesPerTake = 4;
// After a person's input the view takes every frame, this long: a scroll, a hover's change or
// an animation the input started runs at the screen's rate.
constexpr auto kInUse = 1500ms;
// The surface's update timer comes this long after the frame that started it.
constexpr auto kUpdateDelay = 5ms;
// Unpaced, the engine draws a frame just after each refresh of its clock and the frame reaches
// the surface a millisecond or two later (seen: 1.2 to 2.6 ms at 720p). A take let go this
// long after that is in the middle of a refresh: the page's frame of that refresh is there, and
// the next refresh is still well ahead.
constexpr auto kMidRefresh = 6ms;
// The refreshes are learned again this often, in case the engine's clock and the pacer's
// differ (seen on Qt 6.4: the refreshes learned again every 3 s for 36 s stayed within 1 ms of
// each other, as they jitter; half a refresh is 8 ms).
constexpr auto kRelearnEvery = 10s;
// A held event that comes back sooner is some other timer of the surface (its 0 ms resize
// timer), never held.
constexpr auto kAtOnce = 2ms;
// An update timer given its event is stopped: an event of it that comes this soon after means
// the surface did not take the frame.
constexpr auto kTakenTimerQuiet = kUpdateDelay - 1ms;

bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
            return true;
        default:
            return false;
    }
}

// Once a process, whatever the view.
void SayUnpaced(const char* why) {
    static bool said = false;
    if (said) return;
    said = true;
    std::fprintf(stderr, QUORIN_APP_ID ": %s%s\n", kUnpacedLine, why);
}

}  // namespace

int RefreshesPerTake(const PaceScene& scene) {
    if (!scene.inSight || !scene.videoPlays || scene.inUse) return 1;
    if (!(scene.videoRate > 0) || !std::isfinite(scene.videoRate)) return 1;
    if (!(scene.screenRate > 0) || !std::isfinite(scene.screenRate)) return 1;
    // A little slack, so that 29.97 frames a second still counts as 30.
    const double per = std::floor(scene.screenRate / scene.videoRate + 0.01);
    return static_cast<int>(std::clamp(per, 1.0, double{kMostRefreshesPerTake}));
}

FramePacer::FramePacer(PortalWebView* view, std::function<bool()> inSight)
    : QObject(view),
      view_(view),
      viewObject_(view),
      inSight_(std::move(inSight)),
      due_(new QTimer(this)) {
    due_->setSingleShot(true);
    due_->setTimerType(Qt::PreciseTimer);
    connect(due_, &QTimer::timeout, this, &FramePacer::take);
    new PageSurfaceWatch(view, this);
}

int FramePacer::refreshesPerTake() const {
    if (stopped_ || !view_) return 1;
    const PageMediaState media = view_->media()->state();
    PaceScene scene;
    scene.inSight = inSight_ && inSight_();
    scene.videoPlays = media.video && media.playback == PageMediaState::Playback::Playing;
    scene.videoRate = media.frameRate;
    scene.inUse = Clock::now() < inUseUntil_;
    if (const QScreen* screen = view_->screen()) scene.screenRate = screen->refreshRate();
    return RefreshesPerTake(scene);
}

FramePacer::Clock::duration FramePacer::refresh() const {
    double rate = 60;
    if (const QScreen* screen = view_ ? view_->screen() : nullptr;
        screen && screen->refreshRate() > 0)
        rate = screen->refreshRate();
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
}

bool FramePacer::eventFilter(QObject* watched, QEvent* event) {
    if (IsInput(event->type())) {
        inUseUntil_ = Clock::now() + kInUse;
        if (heldId_ != 0) take();
        return false;
    }
    if (stopped_ || taking_ || watched == viewObject_ || !watched->isWidgetType()) return false;
    if (event->type() == QEvent::Show && !watched->inherits("QQuickWidget") && view_ &&
        view_->focusProxy() == watched) {
        stop("the page surface is not the QQuickWidget it was");
        return false;
    }
    if (event->type() != QEvent::Timer || !watched->inherits("QQuickWidget")) return false;
    return holdsBack(static_cast<QWidget*>(watched), static_cast<QTimerEvent*>(event)->timerId(),
                     Clock::now());
}

void FramePacer::learnClock(Clock::time_point frameAt, Clock::time_point now) {
    const Clock::duration apart = frameAt - lastFrameAt_;
    const Clock::duration period = refresh();
    if (unpacedRun_ > 0 && apart > period * 7 / 10 && apart < period * 13 / 10)
        ++unpacedRun_;
    else
        unpacedRun_ = 1;
    lastFrameAt_ = frameAt;
    // Two a refresh apart: both came with the engine's refreshes (a frame drawn at once after a
    // take comes sooner after the one before).
    if (unpacedRun_ >= 2) {
        drawn_ = frameAt;
        learnedAt_ = now;
    }
}

bool FramePacer::holdsBack(QWidget* surface, int timerId, Clock::time_point now) {
    if (timerId == notUpdates_) return false;
    if (timerId == takenId_ && now - lastTake_ < kTakenTimerQuiet) {
        stop("the page surface does not take a frame on its update timer's event");
        return false;
    }
    takenId_ = 0;
    const bool newFrame = timerId != heldId_;
    const int per = refreshesPerTake();
    const bool clockKnown = learnedAt_ != Clock::time_point{} && now - learnedAt_ < kRelearnEvery;
    if (per <= 1 || !clockKnown) {
        if (newFrame) learnClock(now - kUpdateDelay, now);
        heldId_ = 0;
        due_->stop();
        return false;
    }
    if (!newFrame) {
        if (now - heldAt_ < kAtOnce) {
            notUpdates_ = timerId;
            heldId_ = 0;
            due_->stop();
            return false;
        }
        heldAt_ = now;
        return true;
    }
    heldId_ = timerId;
    heldSurface_ = surface;
    heldAt_ = now;
    unpacedRun_ = 0;
    // The take: in the middle of a refresh, the first that is `per` refreshes after the last
    // take (or now, after a pause).
    const Clock::duration period = refresh();
    const Clock::time_point earliest = std::max(now, lastTake_ + period * per - period / 2);
    const Clock::time_point grid = drawn_ + kMidRefresh;
    const auto steps = (earliest - grid + period - Clock::duration(1)) / period;
    const Clock::time_point at = grid + period * std::max<Clock::rep>(steps, 0);
    due_->start(std::chrono::round<std::chrono::milliseconds>(at - now));
    return true;
}

void FramePacer::take() {
    due_->stop();
    if (heldId_ == 0 || !heldSurface_) return;
    const int timerId = heldId_;
    heldId_ = 0;
    takenId_ = timerId;
    lastTake_ = Clock::now();
    taking_ = true;
    QTimerEvent event(timerId);
    QCoreApplication::sendEvent(heldSurface_, &event);
    taking_ = false;
}

void FramePacer::stop(const char* why) {
    stopped_ = true;
    heldId_ = 0;
    due_->stop();
    SayUnpaced(why);
}

}  // namespace quorin
