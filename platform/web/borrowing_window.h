// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

#include "platform/web/view_home.h"

class QKeyEvent;

namespace quorin {

class PageSurfaceWatch;
class PortalWebView;

// A top-level window that borrows a view from its place (full screen, the mini player): it
// takes the view with its page and document, so the page plays on, and gives it back exactly
// where it was (ViewHome). The view fills viewArea(). Where the window itself goes is the
// stage's decision (PageStage): every way out of the window (Esc, a close from the desktop,
// whatever leavesOn() says of a key) only asks `leave`, after the event that asked is over.
// The keys the page leaves unhandled go on to `keysTo` (the window whose keys they are). With
// an `owner` the window stays over it and goes with it.
class BorrowingWindow : public QWidget {
    Q_OBJECT
  public:
    BorrowingWindow(QWidget* owner, QWidget* keysTo, std::function<void()> leave);
    ~BorrowingWindow() override;

    // Takes `view` from where it is now, which is noted, and shows it here.
    void take(PortalWebView* view);
    // Puts the view back where take() found it; false, with the view left here, when that
    // place is gone (the window it came from is being torn down).
    bool giveBack();
    PortalWebView* view() const { return view_; }

    // Lays the view out again (it may have come back from another window).
    void placeView();

  protected:
    // Where the view goes inside the window: all of it unless a window says otherwise.
    virtual QRect viewArea() const { return rect(); }
    // Whether a key the page left leaves the window: Esc.
    virtual bool leavesOn(const QKeyEvent& key) const;
    // Events on the view and the page's surface while the view is here; true takes the event
    // from the page.
    virtual bool surfaceEvent(QWidget* /*widget*/, QEvent* /*event*/) { return false; }
    // The view was placed (taken, laid out, the window resized).
    virtual void viewPlaced() {}
    // Asks to leave, once the event being handled is over.
    void leave();

    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void stopWatching();

    QPointer<QWidget> keysTo_;
    std::function<void()> leave_;
    QPointer<PortalWebView> view_;
    ViewHome home_;
    QPointer<PageSurfaceWatch> watch_;
};

}  // namespace quorin
