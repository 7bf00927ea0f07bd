// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace quorin {

class HeardPage;
class MiniPlayerWindow;
struct PageWords;
class PortalWebView;

// The mini player's first size, and the smallest: 16:9 pictures a person can still make out
// in a corner of the screen.
inline constexpr QSize kMiniPlayerSize{384, 216};
inline constexpr QSize kMiniPlayerMinimum{256, 144};
// How far from the screen's edges it first opens.
inline constexpr int kMiniPlayerInset = 16;

// The mini player's size for a requested one: 16:9, at least kMiniPlayerMinimum, at most half
// of `available` (the screen's available area) each way, where that is not below the minimum.
// The requested width or height sets the size, whichever gives the larger picture (400 x 100
// gives 400 x 225, 300 x 300 gives 533 x 300); a side of 0 or less is not asked for, and a
// request of neither is kMiniPlayerSize.
QSize FitMiniPlayerSize(QSize requested, QSize available);

// The geometry after a drag of `edges` of the mini player from `start` by `delta`: the edges
// dragged ask for the size (FitMiniPlayerSize), the sides opposite them stay where they were.
QRect ResizeMiniPlayer(QRect start, Qt::Edges edges, QPoint delta, QSize available);

// Where the mini player first opens in a run: kMiniPlayerSize at the bottom right of
// `available`, kMiniPlayerInset from its edges.
QRect DefaultMiniPlayerGeometry(QRect available);

// The live page in a small window of its own while the portal's window is hidden: people keep
// the channel in a corner of the screen while they work. The page is moved, never loaded
// again: the same document plays on in the small window and back in its tab, where the view
// comes back exactly where it was (BorrowingWindow, as after full screen) and the portal's
// window where it was left, on the same tab. When it opens and closes is the stage's decision
// (PageStage): every way back the window offers asks `back`.
//
// In the small window only the picture shows: the page's largest playing video, in a frame of
// another site too, fills it with black bars (scripts/mini_picture.js, in the portal's own
// world); back in the portal every style that script changed is as it was.
//
// The window: frameless, a thin border in the skin's colours, 16:9 (kMiniPlayerSize at first,
// at the bottom right of the portal's screen; afterwards where it was left, for as long as the
// program runs), on top of other windows where the desktop allows it (X11; a Wayland
// compositor decides that alone). Over it a strip shows while the pointer is on it: back to
// the portal, on top or not (not on Wayland), sound off or on (HeardPage's, as Ctrl+M), close.
// Dragging the picture moves the window, its edges resize it within the limits of
// FitMiniPlayerSize; a double-click, Esc, Ctrl+Shift+M, the strip's back and close buttons and
// a close from the desktop all ask to go back to the portal; nothing here ends the program.
// Other keys the page leaves go on to the portal's window (its keys, PortalKeyFilter).
//
// While here the page is in view (QWebEnginePage::isVisible), so HeardPage hears it and
// PageLifecycle keeps it active; the portal's other pages are out of view, as when the portal
// is minimised.
class MiniPlayer final : public QObject {
    Q_OBJECT
  public:
    // For `view`, the live page, which it outlives or is told of going; `heard` and `words`
    // are its room's, which outlives it.
    MiniPlayer(PortalWebView* view, HeardPage& heard, const PageWords& words,
               std::function<void()> back, QObject* parent = nullptr);
    ~MiniPlayer() override;

    PortalWebView* view() const;
    bool isOpen() const;
    // The small window while open, else null.
    QWidget* window() const;
    bool isActive() const;

    // Whether the strip offers to keep the window on top: only where the desktop lets a
    // program ask for it (not on Wayland).
    static bool OnTopOffered();

    // The stage's (PageStage): the view into the small window, the portal's window hidden;
    // nothing when open. The view is in its tab.
    void open();
    // Back to the portal, whose window is activated when `activatePortal`; nothing when not
    // open. The view is in the small window.
    void close(bool activatePortal);
    // While the page fills the screen from here, the small window waits (kept on top, it would
    // stand over the full screen); then it shows again, active, with the view in it.
    void hideWhileFullScreen();
    void showAgain();

  public Q_SLOTS:
    // The window kept on top of others, or not (where OnTopOffered).
    void setOnTop(bool on);

  Q_SIGNALS:
    void openChanged(bool open);

  private:
    void runPicture(const QString& call);
    bool placeFits(const QRect& place) const;

    QPointer<PortalWebView> view_;
    HeardPage& heard_;
    const PageWords& words_;  // the room's
    std::function<void()> back_;
    QPointer<MiniPlayerWindow> window_;
    QPointer<QWidget> portal_;  // the portal's window, hidden while the mini player shows
    QRect portalGeometry_;
    std::optional<QRect> place_;  // where the window was left, within this run
};

}  // namespace quorin
