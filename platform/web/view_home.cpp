// SPDX-License-Identifier: MIT
#include "platform/web/view_home.h"

#include <QWidget>

namespace quorin {

void ViewHome::keep(QWidget* view) {
    parent_ = view->parentWidget();
    geometry_ = view->geometry();
    hidden_ = view->isHidden();
    stackedUnder_ = nullptr;
    if (!parent_) return;
    const QObjectList& siblings = parent_->children();
    for (qsizetype i = siblings.indexOf(view) + 1; i < siblings.size() && !stackedUnder_; ++i)
        if (siblings[i]->isWidgetType()) stackedUnder_ = static_cast<QWidget*>(siblings[i]);
}

bool ViewHome::bringBack(QWidget* view) const {
    if (!parent_) return false;
    view->setParent(parent_);
    view->setGeometry(geometry_);
    if (stackedUnder_ && stackedUnder_->parentWidget() == parent_) view->stackUnder(stackedUnder_);
    view->setVisible(!hidden_);
    return true;
}

}  // namespace quorin
