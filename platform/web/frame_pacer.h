// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>

class QTimer;
class QWidget;

namespace quorin {

class PortalWebView;

// What the pace of a view's frames depends on.
struct PaceScene {
    bool inSight = false;     // the view is the one shown (its tab, full screen, the mini player)
    bool videoPlays = false;  // its page's video plays
    double videoRate = 0;     // that video's frames a second, 0 while not known
    bool inUse = false;       // a person's pointer, wheel, touch or keys in the view just before
    double screenRate = 60;   // the screen's refreshes a second
};

// How many of the screen's refreshes go by for each frame the view takes: 1, every one, unless
// the view shows a playing video of a known rate, in sight, and nobody uses it; then as many as
// still leave a take for every frame of the video (two for 25 or 30 frames a second on a 60 Hz
// screen, one for 50), at most four (a take at least 15 times a second, so the rest of the page
// never lags far behind).
int RefreshesPerTake(const PaceScene& scene);

// Keeps a view from asking the engine for more frames than its picture has. The engine draws a
// page's next frame only once the view has taken the last one (the software output surface's
// swap is acknowledged as the view's scene takes the frame), and then at once, showing what the
// page had at the last refresh of the engine's frame clock; so a view that takes frames at its
// video's rate has the engine compose at that rate. Each take is let go in the middle of a
// refresh of that clock, on a grid of refreshes learned from the frames the engine draws while
// nobody holds them (again every few seconds, so the two clocks never drift apart): each
// frame drawn then shows a refresh of its own, and every frame of the video is among them.
//
// This relies on Qt WebEngine's widget path, which is not public: the page surface (the view's
// child the engine draws on) is a QQuickWidget; the engine's frame starts its update timer (a
// QBasicTimer, QQuickWidget::triggerUpdate), and the timer's event renders the scene and
// stops the timer. The pacer holds the timer's events back and, when the take is due, gives the
// surface that timer's event itself. A surface that is no QQuickWidget, or that is given its
// timer's event and does not take the frame (the timer comes again), is never paced again:
// said once, in a line on standard error.
class FramePacer final : public QObject {
    Q_OBJECT
  public:
    // `inSight`: whether `view` is the one shown now (the stage's).
    FramePacer(PortalWebView* view, std::function<bool()> inSight);

    // The take the pacer allows now: refreshes per take (1: every frame).
    int refreshesPerTake() const;
    // False once the pacer found the page surface not as it relies on (for good).
    bool paces() const { return !stopped_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using Clock = std::chrono::steady_clock;
    bool holdsBack(QWidget* surface, int timerId, Clock::time_point now);
    void learnClock(Clock::time_point frameAt, Clock::time_point now);
    Clock::duration refresh() const;
    void take();
    void stop(const char* why);

    QPointer<PortalWebView> view_;
    // The view as an object, to tell its own events apart: while the view is being destroyed
    // (its hide comes from QWebEngineView's destructor) it is no PortalWebView any more.
    const QObject* viewObject_;
    std::function<bool()> inSight_;
    QTimer* due_;
    QPointer<QWidget> heldSurface_;
    Clock::time_point inUseUntil_{};
    Clock::time_point drawn_{};        // when a frame drawn unpaced reached the surface
    Clock::time_point learnedAt_{};    // when drawn_ was learned; never: not known
    Clock::time_point lastFrameAt_{};  // the last frame that reached the surface unpaced
    int unpacedRun_ = 0;               // frames in a row that came one refresh apart, unpaced
    Clock::time_point lastTake_{};
    Clock::time_point heldAt_{};  // the last held event
    int heldId_ = 0;              // the timer whose events are held, 0: none
    int takenId_ = 0;             // the timer whose event the pacer gave the surface
    int notUpdates_ = 0;          // a timer seen to come back at once: not the update timer
    bool taking_ = false;
    bool stopped_ = false;
};

// The line a pacer writes when it stops (tests and the start-up check read it).
inline constexpr char kUnpacedLine[] = "frames are not paced: ";

}  // namespace quorin
