// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QPalette>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/qt/skin_widgets.h"
#include "platform/web/portal_web_view.h"

namespace quorin::testing {

// A window laid out like the portal's, without the program's core: 698 x 498 on black, named
// "portal", a tab control under the title strip's 22 pixels, and on each of its pages a view
// where the portal's definition puts its views.
struct PortalLikeWindow {
    std::unique_ptr<QWidget> window;
    SkinTabControl* tabs = nullptr;
    std::vector<PortalWebView*> views;
};

// One tab per caption, each with the view `makeView` makes on the tab's page (a web room's, or
// one of the test's own).
inline PortalLikeWindow MakePortalLikeWindow(
    const QStringList& captions, const std::function<PortalWebView*(QWidget* page)>& makeView) {
    PortalLikeWindow made;
    made.window = std::make_unique<QWidget>();
    made.window->setObjectName(QStringLiteral("portal"));
    made.window->setFixedSize(698, 498);
    QPalette black = made.window->palette();
    black.setColor(QPalette::Window, Qt::black);
    made.window->setPalette(black);
    made.window->setAutoFillBackground(true);
    made.tabs = new SkinTabControl(captions, QFont(), 23, made.window.get());
    made.tabs->setGeometry(0, 22, 696, 444);
    for (int i = 0; i < captions.size(); ++i) {
        PortalWebView* view = makeView(made.tabs->page(i));
        view->setGeometry(1, 0, 696, 420);
        made.views.push_back(view);
    }
    return made;
}

}  // namespace quorin::testing
