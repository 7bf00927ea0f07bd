// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "app/control_names.h"
#include "app/window_registry.h"

namespace quorin {
namespace {

using ::testing::ElementsAre;

// Checks the static window definitions and the event table against each other, without a host or a
// real window. FindControl looks a control up by name and returns null when the window has none,
// which the tests use both to reach a control and to ask whether it exists. The Definitions tests
// cover names, pages, captions, visibility and menu nesting. The EventTable tests then go both
// ways: from each binding to its source, and from each clickable thing to its binding.
const ControlDefinition* FindControl(const WindowDefinition& window, std::string_view name) {
    const auto it = std::ranges::find(window.controls, name, &ControlDefinition::name);
    return it == window.controls.end() ? nullptr : &*it;
}

// FindControl returns the first match, so a second control with the same name could never be
// reached by it. Names may repeat across windows, which is why each window gets its own set.
TEST(Definitions, ControlNamesAreUniqueWithinEachWindow) {
    for (WindowId id : {WindowId::Main, WindowId::About, WindowId::ExitConfirm}) {
        const WindowDefinition& window = WindowDefinitionOf(id);
        std::set<std::string_view> names;
        // The insert reports false in its second member when the name is already in the set, and
        // the message then names the duplicate.
        for (const ControlDefinition& control : window.controls)
            EXPECT_TRUE(names.insert(control.name).second) << window.name << ": " << control.name;
    }
}

// The web views' numbers do not follow the page order; each page holds exactly one view.
TEST(Definitions, MainWindowWebViewsByPage) {
    struct Case {
        int page;
        std::string_view view;
        std::string_view url;
    };
    // The URLs are compared byte for byte, so letter case, the escaped bytes of page 2 and the
    // absent scheme of page 3 all count.
    const Case cases[] = {
        {1, main_window::kLiveView, "http://localhost:10001/LIve.Asp"},
        {2, main_window::kGuideView, "http://localhost:10001/?\xBD\xDA\xC4\xBF\xD4\xA4\xB8\xE6"},
        {3, main_window::kSponsorsView, "127.0.0.1:10001/gg02.htm"},
        {4, main_window::kAnnouncementsView, "http://127.0.0.1:10001/gg.htm"},
        {5, main_window::kContactView, "http://127.0.0.1:10001/lx.htm"},
    };
    const WindowDefinition& main = MainWindowDefinition();
    for (const Case& c : cases) {
        // Counting by kind and page catches a second view on the same page, which the lookup by
        // name below would miss.
        const auto views =
            std::ranges::count_if(main.controls, [&](const ControlDefinition& control) {
                return control.kind == ControlKind::WebView && control.page == c.page;
            });
        EXPECT_EQ(views, 1) << "page " << c.page;
        const ControlDefinition* view = FindControl(main, c.view);
        // ASSERT stops the test here, because the next lines read through the pointer.
        ASSERT_NE(view, nullptr) << c.view;
        EXPECT_EQ(view->page, c.page) << c.view;
        EXPECT_EQ(view->url, c.url) << c.view;
    }
}

TEST(Definitions, TabCaptionsKeepTheirSpaces) {
    const ControlDefinition* tabs = FindControl(MainWindowDefinition(), main_window::kTabs);
    ASSERT_NE(tabs, nullptr);
    // The captions carry one blank on each side, and their order is the order of the tabs.
    EXPECT_THAT(tabs->tabCaptions,
                ElementsAre(" 直播窗口 ", " 节目预告 ", " 广告赞助 ", " 最新公告 ", " 联系我们 "));
}

TEST(Definitions, TimerNeverFiresAndHiddenControlsStayHidden) {
    const WindowDefinition& main = MainWindowDefinition();
    // The period is 0, yet the timer still needs its Tick binding, which
    // EverythingClickableIsBoundOnce checks.
    EXPECT_EQ(FindControl(main, main_window::kCountTimer)->timerPeriodMs, 0);
    for (std::string_view hidden :
         {main_window::kMenuSkin, main_window::kCountButton, main_window::kCountTimer})
        EXPECT_FALSE(FindControl(main, hidden)->visible) << hidden;
}

// Only the top-level entry is hidden; every other item nests under the one before it.
TEST(Definitions, MainMenuTree) {
    const auto menu = MainWindowDefinition().menu;
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu[0].level, 0);
    EXPECT_FALSE(menu[0].visible);
    // Starts at 1 because the top-level entry has been checked above and has no item before it to
    // compare with.
    for (std::size_t i = 1; i < menu.size(); ++i) {
        EXPECT_TRUE(menu[i].visible) << menu[i].text;
        EXPECT_GE(menu[i].level, 1) << menu[i].text;
        // A level may rise by one step at most but may fall by several. After an item of level 1,
        // level 2 is accepted and level 3 is not; after level 2, level 1 is fine.
        EXPECT_LE(menu[i].level, menu[i - 1].level + 1) << menu[i].text;
    }
    std::vector<std::string_view> topEntries;
    for (const MenuItemDefinition& item : menu)
        if (item.level == 1) topEntries.push_back(item.text);
    EXPECT_THAT(topEntries, ElementsAre(main_window::kHelpMenu, main_window::kSponsorMenu,
                                        main_window::kAboutMenu, main_window::kExitEntry));
}

// A binding whose source names nothing in its window could never run.
TEST(EventTable, EverySourceExistsInItsWindow) {
    for (const EventBinding& binding : EventTable()) {
        const WindowDefinition& window = WindowDefinitionOf(binding.window);
        // An empty source stands for the window itself, as in the Created binding, so there is no
        // name to look up.
        if (binding.source.empty()) continue;
        const bool isControl = FindControl(window, binding.source) != nullptr;
        const bool isMenuItem = std::ranges::find(window.menu, binding.source,
                                                  &MenuItemDefinition::text) != window.menu.end();
        EXPECT_TRUE(isControl || isMenuItem) << window.name << ": " << binding.source;
    }
}

// Whatever a person can click does something: every button and every menu entry that opens no
// submenu has a click binding, the count timer ticks into its handler, and no binding is
// listed twice (the first would hide the second).
TEST(EventTable, EverythingClickableIsBoundOnce) {
    // Counts the bindings that match window, source and event together. The result 1 rules out
    // both a gap and a duplicate.
    const auto bound = [](WindowId window, std::string_view source, Event event) {
        return std::ranges::count_if(EventTable(), [&](const EventBinding& binding) {
            return binding.window == window && binding.source == source && binding.event == event;
        });
    };
    for (WindowId id : {WindowId::Main, WindowId::About, WindowId::ExitConfirm}) {
        const WindowDefinition& window = WindowDefinitionOf(id);
        for (const ControlDefinition& control : window.controls) {
            const bool clickable = control.kind == ControlKind::ImageButton ||
                                   control.kind == ControlKind::PushButton ||
                                   control.kind == ControlKind::SkinnedPushButton;
            if (clickable) {
                EXPECT_EQ(bound(id, control.name, Event::Clicked), 1) << control.name;
            }
        }
        const auto menu = window.menu;
        for (std::size_t i = 0; i < menu.size(); ++i) {
            // The menu is a flat list, so an item has a submenu exactly when the next one is
            // deeper. With levels 0, 1, 2, 1 the first two open submenus and the last two need a
            // click binding. The bound on i + 1 makes the last item a leaf.
            const bool opensSubmenu = i + 1 < menu.size() && menu[i + 1].level > menu[i].level;
            if (!opensSubmenu) {
                EXPECT_EQ(bound(id, menu[i].text, Event::Clicked), 1) << menu[i].text;
            }
        }
    }
    EXPECT_EQ(bound(WindowId::Main, main_window::kCountTimer, Event::Tick), 1);
    EXPECT_EQ(bound(WindowId::Main, "", Event::Created), 1);
    // Looks each row up by its own key, so a duplicate counts as 2 even for events and sources the
    // loops above do not visit.
    for (const EventBinding& binding : EventTable())
        EXPECT_EQ(bound(binding.window, binding.source, binding.event), 1) << binding.source;
}

}  // namespace
}  // namespace quorin
