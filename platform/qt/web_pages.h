// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>

#include "app/definitions.h"

class QWidget;

namespace quorin {

class SkinTabControl;

// What the widget host asks of the web pages in the windows it builds. The web room answers
// (platform/web/web_room.h); the host knows nothing more of the web than this.
class WebPages {
  public:
    virtual ~WebPages() = default;

    // The page of a WebView control, on `parent`, loading the control's address.
    virtual QWidget* makePage(const ControlDefinition& control, QWidget* parent) = 0;
    // The portal's keys on `window`, whose body is `tabs`, a tab control of pages.
    // `openProgramMenu` pops up the program's menu for a keyboard user (it may be empty: then
    // the menu keys do nothing outside the pages); `programMenuText` names it in the pages'
    // own menus.
    virtual void attachKeys(QWidget* window, SkinTabControl* tabs,
                            std::function<void()> openProgramMenu, QString programMenuText) = 0;
};

}  // namespace quorin
