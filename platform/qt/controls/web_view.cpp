// SPDX-License-Identifier: MIT
// Web view: one page of the site (PortalWebView), loading as soon as it is built, loading
// again by itself after a failure for want of a network (PageRecovery), and after its live
// channel stalled (ChannelRecovery).
#include "platform/qt/channel_recovery.h"
#include "platform/qt/controls/controls.h"
#include "platform/qt/page_recovery.h"
#include "platform/qt/portal_web_view.h"
#include "platform/qt/url.h"

namespace quorin {

QWidget* MakeWebView(const ControlSite& site) {
    auto* view = new PortalWebView(site.parent);
    new PageRecovery(view, site.reachability);
    new ChannelRecovery(view);
    view->load(UrlFromText(site.control.url));
    return view;
}

}  // namespace quorin
