// SPDX-License-Identifier: MIT
#include "app/control_names.h"
#include "app/site.h"
#include "platform/ui_host.h"
#include "portal/handlers.h"

namespace quorin {
namespace {

// The whole body is the text: no trimming, and a failed read leaves the label empty. A read
// the site never answered is made again later by `again`, until the site answers.
void ShowSiteFile(UiHost& host, const Text& url, std::string_view label, UiHost::Routine again) {
    const Bytes body = host.HttpReadFile(url);
    const bool answered = host.LastReadAnswered();
    host.SetControlText(WindowId::Main, label, host.BytesToText(body));
    if (!answered) host.RetryLater(again);
}

}  // namespace

void ShowNotice(UiHost& host) {
    ShowSiteFile(host, "http://" QUORIN_MAIN_SITE_HOST "/go.txt", main_window::kNoticeLabel,
                 &ShowNotice);
}

void ShowTitle(UiHost& host) {
    ShowSiteFile(host, "http://" QUORIN_MAIN_SITE_HOST "/bt.txt", main_window::kTitleLabel,
                 &ShowTitle);
}

void OnMainWindowCreated(UiHost& host) {
    ShowNotice(host);
    ShowTitle(host);
    OnCountTimer(host);
}

}  // namespace quorin
