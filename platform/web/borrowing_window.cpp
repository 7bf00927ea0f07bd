// SPDX-License-Identifier: MIT
#include "platform/web/borrowing_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <utility>

#include "platform/web/page_surface.h"
#include "platform/web/portal_web_view.h"

namespace quorin {

BorrowingWindow::BorrowingWindow(QWidget* owner, QWidget* keysTo, std::function<void()> leave)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint),
      keysTo_(keysTo),
      leave_(std::move(leave)) {
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    // Esc leaves before the page sees it (a page in the engine's own full screen handles it
    // itself, then asks to leave).
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &BorrowingWindow::leave);
}

BorrowingWindow::~BorrowingWindow() {
    stopWatching();
}

void BorrowingWindow::take(PortalWebView* view) {
    home_.keep(view);
    view_ = view;
    view->setParent(this);
    stopWatching();
    watch_ = new PageSurfaceWatch(view, this);
    placeView();
    view->show();
}

bool BorrowingWindow::giveBack() {
    if (!view_) return false;
    stopWatching();
    PortalWebView* view = view_;
    if (!home_.bringBack(view)) return false;
    view_ = nullptr;
    return true;
}

void BorrowingWindow::placeView() {
    if (view_ && view_->parentWidget() == this) view_->setGeometry(viewArea());
    viewPlaced();
}

void BorrowingWindow::stopWatching() {
    delete watch_.data();
}

bool BorrowingWindow::leavesOn(const QKeyEvent& key) const {
    return key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier;
}

void BorrowingWindow::leave() {
    QMetaObject::invokeMethod(this, [this] { leave_(); }, Qt::QueuedConnection);
}

void BorrowingWindow::resizeEvent(QResizeEvent*) {
    placeView();
}

// A close from the desktop (a window menu, Alt+F4) asks to leave; the view inside must not go
// with the window.
void BorrowingWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    leave();
}

// The page's unhandled keys reach this window, the view's parent now.
void BorrowingWindow::keyPressEvent(QKeyEvent* event) {
    if (leavesOn(*event))
        leave();
    else if (keysTo_)
        QCoreApplication::sendEvent(keysTo_, event);
    else
        QWidget::keyPressEvent(event);
}

bool BorrowingWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    return surfaceEvent(widget, event);
}

}  // namespace quorin
