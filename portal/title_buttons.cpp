// SPDX-License-Identifier: MIT
#include "app/site.h"
#include "platform/ui_host.h"
#include "portal/handlers.h"

namespace quorin {
namespace {

// Each message is one compiled-in constant; the contact details are part of it.
struct Message {
    const char* title;
    const char* text;
};

// clang-format off
constexpr Message kQqGroupHelp{"Q群帮助",
    "请加入官方Q群,已达到最好的服务！\r\n\r\n官方QQ群：" QUORIN_CHAT_GROUP_NUMBER};
constexpr Message kMailHelp{"邮箱帮助",
    "如有任何问题，可发邮件到作者邮箱！\r\n\r\n" QUORIN_MAIL_ADDRESS_1 " 或 " QUORIN_MAIL_ADDRESS_2};
constexpr Message kForumHelp{"论坛帮助",
    "Quorin官方论坛地址：\r\n\r\nhttp://" QUORIN_FORUM_HOST};
constexpr Message kTenpaySponsor{"温馨提示",
    "大家可以使用腾讯财付通赞助我们！\r\n\r\n财付通账号：" QUORIN_AUTHOR_ACCOUNT_NUMBER " ，谢谢你们的支持！"};
constexpr Message kAdClickSponsor{"温馨提示",
    "请大家到广告区点击广告赞助我们\r\n\r\n谢谢你们的支持！"};
// clang-format on

void Show(UiHost& host, const Message& message) {
    host.ShowMessage(message.text, 0, message.title);
}

}  // namespace

void OnMenuSkinEvent(UiHost&, std::int32_t, std::int32_t) {}

void OnHomeButtonClicked(UiHost& host) {
    host.OpenUrlInBrowser("http://" QUORIN_HOME_SITE_HOST);
}
void OnMenuButtonClicked(UiHost& host) {
    host.PopupMenu(WindowId::Main, "文件");
}
void OnMinimizeButtonClicked(UiHost& host) {
    host.MinimizeWindow(WindowId::Main);
}

void OnMenuQqGroupHelp(UiHost& host) {
    Show(host, kQqGroupHelp);
}
void OnMenuMailHelp(UiHost& host) {
    Show(host, kMailHelp);
}
void OnMenuForumHelp(UiHost& host) {
    Show(host, kForumHelp);
}
void OnMenuTenpaySponsor(UiHost& host) {
    Show(host, kTenpaySponsor);
}
void OnMenuAdClickSponsor(UiHost& host) {
    Show(host, kAdClickSponsor);
}

}  // namespace quorin
