// SPDX-License-Identifier: MIT
#include "app/control_names.h"
#include "app/site.h"
#include "platform/ui_host.h"
#include "portal/handlers.h"

namespace quorin {
namespace {

// clang-format off
constexpr MenuMessage kMessages[] = {
    {main_window::kQqGroupHelpEntry, "Q群帮助",
     "请加入官方Q群,已达到最好的服务！\r\n\r\n官方QQ群：" QUORIN_CHAT_GROUP_NUMBER},
    {main_window::kMailHelpEntry, "邮箱帮助",
     "如有任何问题，可发邮件到作者邮箱！\r\n\r\n" QUORIN_MAIL_ADDRESS_1 " 或 " QUORIN_MAIL_ADDRESS_2},
    {main_window::kForumHelpEntry, "论坛帮助",
     "Quorin官方论坛地址：\r\n\r\nhttp://" QUORIN_FORUM_HOST},
    {main_window::kTenpaySponsorEntry, "温馨提示",
     "大家可以使用腾讯财付通赞助我们！\r\n\r\n财付通账号：" QUORIN_AUTHOR_ACCOUNT_NUMBER " ，谢谢你们的支持！"},
    {main_window::kAdClickSponsorEntry, "温馨提示",
     "请大家到广告区点击广告赞助我们\r\n\r\n谢谢你们的支持！"},
};
// clang-format on

void Show(UiHost& host, std::string_view entry) {
    // The loop neither stops at a match nor has a fallback: an entry with no row shows nothing,
    // and two rows with the same entry would show two boxes.
    for (const MenuMessage& message : kMessages)
        if (message.entry == entry) host.ShowMessage(message.text, 0, message.title);
}

}  // namespace

// Bound but empty: the dispatch test expects this event to find its handler and to cause no host
// call.
void OnMenuSkinEvent(UiHost&, std::int32_t, std::int32_t) {}

// The scheme and the host macro are joined as adjacent literals, so the macro has to expand to a
// string literal.
void OnHomeButtonClicked(UiHost& host) {
    host.OpenUrlInBrowser("http://" QUORIN_HOME_SITE_HOST);
}
void OnMenuButtonClicked(UiHost& host) {
    host.PopupMenu(WindowId::Main, main_window::kMenu);
}
void OnMinimizeButtonClicked(UiHost& host) {
    host.MinimizeWindow(WindowId::Main);
}

// The span views the static table, so it stays valid, and a caller can look a row up by its entry.
std::span<const MenuMessage> MenuMessages() {
    return kMessages;
}

// This and the next four handlers differ just in the key they pass; the title and text come from
// the matching row of kMessages.
void OnMenuQqGroupHelp(UiHost& host) {
    Show(host, main_window::kQqGroupHelpEntry);
}
void OnMenuMailHelp(UiHost& host) {
    Show(host, main_window::kMailHelpEntry);
}
void OnMenuForumHelp(UiHost& host) {
    Show(host, main_window::kForumHelpEntry);
}
void OnMenuTenpaySponsor(UiHost& host) {
    Show(host, main_window::kTenpaySponsorEntry);
}
void OnMenuAdClickSponsor(UiHost& host) {
    Show(host, main_window::kAdClickSponsorEntry);
}

}  // namespace quorin
