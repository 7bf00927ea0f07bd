// SPDX-License-Identifier: MIT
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
    ShowSiteFile(host, "http://" QUORIN_MAIN_SITE_HOST "/go.txt", "透明标签4");
    ShowSiteFile(host, "http://" QUORIN_MAIN_SITE_HOST "/bt.txt", "透明标签1");
    OnCountTimer(host);
}

}  // namespace quorin
