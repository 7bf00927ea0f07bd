// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "app/window_registry.h"

namespace quorin {
namespace {

using ::testing::ElementsAre;

const ControlDefinition* FindControl(const WindowDefinition& window, std::string_view name) {
    const auto it = std::ranges::find(window.controls, name, &ControlDefinition::name);
    return it == window.controls.end() ? nullptr : &*it;
}

TEST(Definitions, ControlNamesAreUniqueWithinEachWindow) {
    for (WindowId id : {WindowId::Main, WindowId::About, WindowId::ExitConfirm}) {
        const WindowDefinition& window = WindowDefinitionOf(id);
        std::set<std::string_view> names;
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
    const Case cases[] = {
        {1, "超文本浏览框2", "http://localhost:18797/LIve.Asp"},
        {2, "超文本浏览框1", "http://localhost:18797/?\xBD\xDA\xC4\xBF\xD4\xA4\xB8\xE6"},
        {3, "超文本浏览框3", "127.0.0.1:18797/gg02.htm"},
        {4, "超文本浏览框4", "http://127.0.0.1:18797/gg.htm"},
        {5, "超文本浏览框5", "http://127.0.0.1:18797/lx.htm"},
    };
    const WindowDefinition& main = MainWindowDefinition();
    for (const Case& c : cases) {
        const auto views =
            std::ranges::count_if(main.controls, [&](const ControlDefinition& control) {
                return control.kind == ControlKind::WebView && control.page == c.page;
            });
        EXPECT_EQ(views, 1) << "page " << c.page;
        const ControlDefinition* view = FindControl(main, c.view);
        ASSERT_NE(view, nullptr) << c.view;
        EXPECT_EQ(view->page, c.page) << c.view;
        EXPECT_EQ(view->url, c.url) << c.view;
    }
}

TEST(Definitions, TabCaptionsKeepTheirSpaces) {
    const ControlDefinition* tabs = FindControl(MainWindowDefinition(), "高级选择夹1");
    ASSERT_NE(tabs, nullptr);
    EXPECT_THAT(tabs->tabCaptions,
                ElementsAre(" 直播窗口 ", " 节目预告 ", " 广告赞助 ", " 最新公告 ", " 联系我们 "));
}

TEST(Definitions, TimerNeverFiresAndHiddenControlsStayHidden) {
    const WindowDefinition& main = MainWindowDefinition();
    EXPECT_EQ(FindControl(main, "时钟1")->timerPeriodMs, 0);
    for (std::string_view hidden : {"超级菜单1", "按钮1", "时钟1"})
        EXPECT_FALSE(FindControl(main, hidden)->visible) << hidden;
}

// Only the top-level entry is hidden; every other item nests under the one before it.
TEST(Definitions, MainMenuTree) {
    const auto menu = MainWindowDefinition().menu;
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu[0].level, 0);
    EXPECT_FALSE(menu[0].visible);
    for (std::size_t i = 1; i < menu.size(); ++i) {
        EXPECT_TRUE(menu[i].visible) << menu[i].text;
        EXPECT_GE(menu[i].level, 1) << menu[i].text;
        EXPECT_LE(menu[i].level, menu[i - 1].level + 1) << menu[i].text;
    }
    std::vector<std::string_view> topEntries;
    for (const MenuItemDefinition& item : menu)
        if (item.level == 1) topEntries.push_back(item.text);
    EXPECT_THAT(topEntries, ElementsAre("在线帮助", "赞助我们", "关于我们", "退出"));
}

// A binding whose source names nothing in its window could never run.
TEST(EventTable, EverySourceExistsInItsWindow) {
    for (const EventBinding& binding : EventTable()) {
        const WindowDefinition& window = WindowDefinitionOf(binding.window);
        if (binding.source.empty()) continue;
        const bool isControl = FindControl(window, binding.source) != nullptr;
        const bool isMenuItem = std::ranges::find(window.menu, binding.source,
                                                  &MenuItemDefinition::text) != window.menu.end();
        EXPECT_TRUE(isControl || isMenuItem) << window.name << ": " << binding.source;
    }
}

TEST(EventTable, BindsExactlyTheProgramsEvents) {
    std::set<std::string> rows;
    for (const EventBinding& binding : EventTable())
        rows.insert(std::string(WindowDefinitionOf(binding.window).name) + "|" +
                    std::string(binding.source) + "|" +
                    std::to_string(static_cast<int>(binding.event)));
    const auto row = [](std::string_view window, std::string_view source, Event event) {
        return std::string(window) + "|" + std::string(source) + "|" +
               std::to_string(static_cast<int>(event));
    };
    const std::set<std::string> expected = {
        row("MainWindow", "", Event::Created),
        row("MainWindow", "超级菜单1", Event::MenuSkinFirst),
        row("MainWindow", "按钮1", Event::Clicked),
        row("MainWindow", "时钟1", Event::Tick),
        row("MainWindow", "图形按钮4", Event::Clicked),
        row("MainWindow", "图形按钮3", Event::Clicked),
        row("MainWindow", "图形按钮2", Event::Clicked),
        row("MainWindow", "图形按钮1", Event::Clicked),
        row("MainWindow", "QQ群帮助", Event::Clicked),
        row("MainWindow", "邮箱帮助", Event::Clicked),
        row("MainWindow", "论坛帮助", Event::Clicked),
        row("MainWindow", "财付通赞助", Event::Clicked),
        row("MainWindow", "广告点击赞助", Event::Clicked),
        row("MainWindow", "关于Quorin", Event::Clicked),
        row("MainWindow", "退出", Event::Clicked),
        row("AboutWindow", "图形按钮2", Event::Clicked),
        row("AboutWindow", "图形按钮1", Event::Clicked),
        row("ExitConfirmWindow", "图形按钮9", Event::Clicked),
        row("ExitConfirmWindow", "超级按钮2", Event::Clicked),
        row("ExitConfirmWindow", "超级按钮1", Event::Clicked),
    };
    EXPECT_EQ(EventTable().size(), expected.size()) << "a binding is listed twice";
    EXPECT_EQ(rows, expected);
}

}  // namespace
}  // namespace quorin
