// SPDX-License-Identifier: MIT
// Web view: one page of the site, made by the web pages' side (WebPages), loading as soon as
// it is built.
#include "platform/qt/controls/controls.h"
#include "platform/qt/web_pages.h"

namespace quorin {

QWidget* MakeWebView(const ControlContext& context) {
    return context.web.makePage(context.control, context.parent);
}

}  // namespace quorin
