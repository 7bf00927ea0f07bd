// SPDX-License-Identifier: MIT
#include <algorithm>

#include "app/window_registry.h"
#include "dialogs/handlers.h"
#include "portal/handlers.h"

namespace quorin {
namespace {

// The menu skin reports its event with two numbers that nobody needs.
void OnMenuSkinFirstEvent(UiHost& host) {
    OnMenuSkinEvent(host, 0, 0);
}

// clang-format off
constexpr EventBinding kEventTable[] = {
    {WindowId::Main,        "",             Event::Created,       &OnMainWindowCreated},
    {WindowId::Main,        "超级菜单1",    Event::MenuSkinFirst, &OnMenuSkinFirstEvent},
    {WindowId::Main,        "按钮1",        Event::Clicked,       &OnCountButtonClicked},
    {WindowId::Main,        "时钟1",        Event::Tick,          &OnCountTimer},
    {WindowId::Main,        "图形按钮4",    Event::Clicked,       &OnHomeButtonClicked},
    {WindowId::Main,        "图形按钮3",    Event::Clicked,       &OnMenuButtonClicked},
    {WindowId::Main,        "图形按钮2",    Event::Clicked,       &OnMinimizeButtonClicked},
    {WindowId::Main,        "图形按钮1",    Event::Clicked,       &OnCloseButtonClicked},
    {WindowId::Main,        "QQ群帮助",     Event::Clicked,       &OnMenuQqGroupHelp},
    {WindowId::Main,        "邮箱帮助",     Event::Clicked,       &OnMenuMailHelp},
    {WindowId::Main,        "论坛帮助",     Event::Clicked,       &OnMenuForumHelp},
    {WindowId::Main,        "财付通赞助",   Event::Clicked,       &OnMenuTenpaySponsor},
    {WindowId::Main,        "广告点击赞助", Event::Clicked,       &OnMenuAdClickSponsor},
    {WindowId::Main,        "关于Quorin",   Event::Clicked,       &OnMenuAbout},
    {WindowId::Main,        "退出",         Event::Clicked,       &OnMenuExit},
    {WindowId::About,       "图形按钮2",    Event::Clicked,       &OnAboutCloseClicked},
    {WindowId::About,       "图形按钮1",    Event::Clicked,       &OnAboutOkClicked},
    {WindowId::ExitConfirm, "图形按钮9",    Event::Clicked,       &OnExitCloseClicked},
    {WindowId::ExitConfirm, "超级按钮2",    Event::Clicked,       &OnExitCancelClicked},
    {WindowId::ExitConfirm, "超级按钮1",    Event::Clicked,       &OnExitConfirmClicked},
};
// clang-format on

}  // namespace

std::span<const EventBinding> EventTable() {
    return kEventTable;
}

bool Dispatch(UiHost& host, WindowId window, std::string_view source, Event event) {
    const auto binding = std::ranges::find_if(kEventTable, [&](const EventBinding& b) {
        return b.window == window && b.source == source && b.event == event;
    });
    if (binding == std::end(kEventTable)) return false;
    binding->handler(host);
    return true;
}

const WindowDefinition& WindowDefinitionOf(WindowId window) {
    switch (window) {
        case WindowId::About:
            return AboutWindowDefinition();
        case WindowId::ExitConfirm:
            return ExitConfirmWindowDefinition();
        case WindowId::Main:
            break;
    }
    return MainWindowDefinition();
}

}  // namespace quorin
