// SPDX-License-Identifier: MIT
#include "platform/web/page_surface.h"

#include <QChildEvent>
#include <QWidget>

namespace quorin {

PageSurfaceWatch::PageSurfaceWatch(QWidget* view, QObject* filter)
    : QObject(view), view_(view), filter_(filter) {
    view->installEventFilter(filter);
    for (QWidget* child : view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->installEventFilter(filter);
    view->installEventFilter(this);
}

PageSurfaceWatch::~PageSurfaceWatch() {
    if (!view_ || !filter_) return;
    view_->removeEventFilter(filter_);
    for (QWidget* child : view_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->removeEventFilter(filter_);
}

bool PageSurfaceWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded && watched == view_ && filter_) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) child->installEventFilter(filter_);
    }
    return false;
}

}  // namespace quorin
