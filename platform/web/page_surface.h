// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace quorin {

// The engine draws a page on a widget of its own, a direct child of the web view, which it
// makes when the page first shows and makes again when its renderer is replaced (a crash, a
// move to another site's process); a person's pointer, wheel and keys arrive there, not at the
// view. A PageSurfaceWatch puts `filter` on the view and on every such child, now and as they
// come, until the watch goes (it goes with the view; deleted earlier, it takes `filter` off
// again). Whatever watches a page's input (the hand-offs' gate, the keys, a window that borrows
// the view) watches it through one of these.
class PageSurfaceWatch final : public QObject {
    Q_OBJECT
  public:
    PageSurfaceWatch(QWidget* view, QObject* filter);
    ~PageSurfaceWatch() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> view_;
    QPointer<QObject> filter_;
};

}  // namespace quorin
