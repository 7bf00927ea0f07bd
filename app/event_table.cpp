// SPDX-License-Identifier: MIT
#include <algorithm>

#include "app/control_names.h"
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
    {WindowId::Main,        "",                                Event::Created,       &OnMainWindowCreated},
    {WindowId::Main,        main_window::kMenuSkin,            Event::MenuSkinFirst, &OnMenuSkinFirstEvent},
    {WindowId::Main,        main_window::kCountButton,         Event::Clicked,       &OnCountButtonClicked},
    {WindowId::Main,        main_window::kCountTimer,          Event::Tick,          &OnCountTimer},
    {WindowId::Main,        main_window::kHomeButton,          Event::Clicked,       &OnHomeButtonClicked},
    {WindowId::Main,        main_window::kMenuButton,          Event::Clicked,       &OnMenuButtonClicked},
    {WindowId::Main,        main_window::kMinimizeButton,      Event::Clicked,       &OnMinimizeButtonClicked},
    {WindowId::Main,        main_window::kCloseButton,         Event::Clicked,       &OnCloseButtonClicked},
    {WindowId::Main,        main_window::kQqGroupHelpEntry,    Event::Clicked,       &OnMenuQqGroupHelp},
    {WindowId::Main,        main_window::kMailHelpEntry,       Event::Clicked,       &OnMenuMailHelp},
    {WindowId::Main,        main_window::kForumHelpEntry,      Event::Clicked,       &OnMenuForumHelp},
    {WindowId::Main,        main_window::kTenpaySponsorEntry,  Event::Clicked,       &OnMenuTenpaySponsor},
    {WindowId::Main,        main_window::kAdClickSponsorEntry, Event::Clicked,       &OnMenuAdClickSponsor},
    {WindowId::Main,        main_window::kAboutEntry,          Event::Clicked,       &OnMenuAbout},
    {WindowId::Main,        main_window::kExitEntry,           Event::Clicked,       &OnMenuExit},
    {WindowId::About,       about_window::kCloseButton,        Event::Clicked,       &OnAboutCloseClicked},
    {WindowId::About,       about_window::kOkButton,           Event::Clicked,       &OnAboutOkClicked},
    {WindowId::ExitConfirm, exit_window::kCloseButton,         Event::Clicked,       &OnExitCloseClicked},
    {WindowId::ExitConfirm, exit_window::kCancelButton,        Event::Clicked,       &OnExitCancelClicked},
    {WindowId::ExitConfirm, exit_window::kConfirmButton,       Event::Clicked,       &OnExitConfirmClicked},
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
