// SPDX-License-Identifier: MIT
#include "app/control_names.h"
#include "app/site.h"
#include "platform/ui_host.h"
#include "portal/handlers.h"

namespace quorin {
namespace {

// The whole body is the text: no trimming, and a failed read leaves the label empty.
void ShowSiteFile(UiHost& host, const Text& url, std::string_view label) {
    host.SetControlText(WindowId::Main, label, host.BytesToText(host.HttpReadFile(url)));
}

}  // namespace

void OnMainWindowCreated(UiHost& host) {
    ShowSiteFile(host, "http://" QUORIN_MAIN_SITE_HOST "/go.txt", main_window::kNoticeLabel);
    ShowSiteFile(host, "http://" QUORIN_MAIN_SITE_HOST "/bt.txt", main_window::kTitleLabel);
    OnCountTimer(host);
}

}  // namespace quorin
