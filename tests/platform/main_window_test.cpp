// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>
#include <set>

#include "platform/qt/qt_ui_host.h"
#include "tests/platform/gui_testing.h"
#include "tests/platform/test_host.h"
#include "tools/site/site_server.h"

namespace quorin {
namespace {

using testing::DispatchExceptCreation;
using testing::kTestSitePort;
using testing::WaitUntil;

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(site.Start()) << "port " << kTestSitePort << " is taken";
        host.LoadWindow(MainWindowDefinition());
        window = host.window(WindowId::Main);
        ASSERT_NE(window, nullptr);
    }

    site::SiteServer site{"127.0.0.1", kTestSitePort};
    testing::TestQtUiHost host{&DispatchExceptCreation};
    SkinWindow* window = nullptr;
};

TEST_F(MainWindowTest, IsAFramelessWindowOfItsPictureSize) {
    EXPECT_EQ(window->size(), QSize(698, 498));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorin网络电视4"));
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_TRUE(window->isVisible());
}

// Geometry relative to the window, or to the tab control for the web views on its pages.
TEST_F(MainWindowTest, ControlsAsDefined) {
    struct Case {
        const char* name;
        QRect geometry;
        bool shown;
        QString caption;
    };
    const Case cases[] = {
        {"透明标签4", {96, 472, 472, 24}, true, QStringLiteral("公告：")},
        {"透明标签3", {624, 472, 72, 24}, true, QStringLiteral("透明标签")},
        {"透明标签2", {576, 472, 48, 24}, true, QStringLiteral("当前有：")},
        {"透明标签1", {8, 0, 296, 24}, true, QStringLiteral("Quorin网络电视4")},
        {"按钮1", {648, 472, 48, 24}, false, {}},
        {"超文本浏览框5", {1, 23, 696, 420}, true, {}},
        {"超文本浏览框4", {1, 23, 696, 420}, true, {}},
        {"超文本浏览框3", {1, 23, 697, 420}, true, {}},
        {"超文本浏览框2", {1, 23, 697, 420}, true, {}},
        {"超文本浏览框1", {1, 23, 697, 420}, true, {}},
        {"高级选择夹1", {0, 22, 696, 444}, true, {}},
        {"图形按钮4", {575, 2, 19, 18}, true, {}},
        {"图形按钮3", {596, 2, 19, 18}, true, {}},
        {"图形按钮2", {622, 2, 19, 18}, true, {}},
        {"图形按钮1", {666, 1, 31, 21}, true, {}},
    };
    auto* tabs = window->findChild<SkinTabControl*>(QStringLiteral("高级选择夹1"));
    ASSERT_NE(tabs, nullptr);
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        auto* widget = window->findChild<QWidget*>(name);
        ASSERT_NE(widget, nullptr) << c.name;
        const QWidget* frame =
            qobject_cast<QWebEngineView*>(widget) ? static_cast<QWidget*>(tabs) : window;
        EXPECT_EQ(QRect(widget->mapTo(frame, QPoint(0, 0)), widget->size()), c.geometry) << c.name;
        EXPECT_EQ(!widget->isHidden(), c.shown) << c.name;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(label->text(), c.caption) << c.name;
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << c.name;
        }
    }
    auto* timer = window->findChild<QTimer*>(QStringLiteral("时钟1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());
}

TEST_F(MainWindowTest, TabsKeepTheirSpacesAndOpenOnTheLivePage) {
    auto* tabs = window->findChild<SkinTabControl*>(QStringLiteral("高级选择夹1"));
    ASSERT_NE(tabs, nullptr);
    const QStringList expected = {QStringLiteral(" 直播窗口 "), QStringLiteral(" 节目预告 "),
                                  QStringLiteral(" 广告赞助 "), QStringLiteral(" 最新公告 "),
                                  QStringLiteral(" 联系我们 ")};
    QStringList captions;
    for (int i = 0; i < tabs->tabBar()->count(); ++i) captions << tabs->tabBar()->tabText(i);
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(tabs->tabBar()->currentIndex(), 0);
    auto* live = window->findChild<QWebEngineView*>(QStringLiteral("超文本浏览框2"));
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->isVisible());
    EXPECT_FALSE(window->findChild<QWebEngineView*>(QStringLiteral("超文本浏览框1"))->isVisible());
    // Every tab caption fits its tab: nothing is elided or clipped.
    for (int i = 0; i < tabs->tabBar()->count(); ++i)
        EXPECT_LE(tabs->tabBar()->tabRect(i).right(), tabs->width()) << i;
}

// The pointer over an image button shows its mouse-over picture; away from it, the normal one.
TEST_F(MainWindowTest, ImageButtonsShowTheirMouseOverPicture) {
    auto* close = window->findChild<ImageButton*>(QStringLiteral("图形按钮1"));
    ASSERT_NE(close, nullptr);
    const QImage normal =
        QImage(QStringLiteral(":/assets/close_normal.bmp")).convertToFormat(QImage::Format_RGB32);
    const QImage hover =
        QImage(QStringLiteral(":/assets/close_hover.bmp")).convertToFormat(QImage::Format_RGB32);
    ASSERT_NE(normal, hover);
    const auto shown = [&] {
        return close->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    QCursor::setPos(close->mapToGlobal(close->rect().center()));
    EXPECT_TRUE(WaitUntil([&] { return shown() == hover; }, 5000));
    QCursor::setPos(window->mapToGlobal(QPoint(300, 300)));
    EXPECT_TRUE(WaitUntil([&] { return shown() == normal; }, 5000));
}

// All five pages load when the window opens, hidden ones included, each from the exact
// address its view was given.
TEST_F(MainWindowTest, EveryPageIsRequestedAsGiven) {
    const std::string tv = "localhost:" + std::to_string(kTestSitePort);
    const std::string main = "127.0.0.1:" + std::to_string(kTestSitePort);
    const std::set<std::pair<std::string, std::string>> expected = {
        {"/LIve.Asp", tv},   {"/?%BD%DA%C4%BF%D4%A4%B8%E6", tv},
        {"/gg02.htm", main}, {"/gg.htm", main},
        {"/lx.htm", main},
    };
    std::set<std::pair<std::string, std::string>> seen;
    const bool allSeen = WaitUntil([&] {
        for (const site::RequestRecord& request : site.Requests())
            seen.emplace(request.target, request.host);
        return std::ranges::includes(seen, expected);
    });
    std::string log;
    for (const auto& [target, hostHeader] : seen) log += target + " @ " + hostHeader + "\n";
    EXPECT_TRUE(allSeen) << "requests seen:\n" << log;
}

}  // namespace
}  // namespace quorin
