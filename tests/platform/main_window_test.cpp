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

#include "platform/qt/gbk.h"
#include "platform/qt/qt_ui_host.h"
#include "tests/support/gui_testing.h"
#include "tests/support/test_host.h"
#include "tools/site/site_server.h"

namespace quorin {
namespace {

using testing::DispatchExceptCreation;
using testing::ExpectPlacedAsDefined;
using testing::kTestSitePort;
using testing::ObjectName;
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
    EXPECT_EQ(window->size(), QSize(MainWindowDefinition().width, MainWindowDefinition().height));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorin网络电视4"));
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_TRUE(window->isVisible());
}

// Every control where its definition puts it, the labels with their captions as plain text,
// and the timer (period 0) never started.
TEST_F(MainWindowTest, ControlsAsDefined) {
    const WindowDefinition& definition = MainWindowDefinition();
    ExpectPlacedAsDefined(window, definition);
    for (const ControlDefinition& control : definition.controls) {
        if (control.kind != ControlKind::Label) continue;
        auto* label = window->findChild<QLabel*>(FromGbk(control.name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), FromGbk(control.caption));
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    auto* timer = window->findChild<QTimer*>(ObjectName(main_window::kCountTimer));
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());
}

TEST_F(MainWindowTest, TabsKeepTheirSpacesAndOpenOnTheLivePage) {
    auto* tabs = window->findChild<SkinTabControl*>(ObjectName(main_window::kTabs));
    ASSERT_NE(tabs, nullptr);
    const QStringList expected = {QStringLiteral(" 直播窗口 "), QStringLiteral(" 节目预告 "),
                                  QStringLiteral(" 广告赞助 "), QStringLiteral(" 最新公告 "),
                                  QStringLiteral(" 联系我们 ")};
    QStringList captions;
    for (int i = 0; i < tabs->tabBar()->count(); ++i) captions << tabs->tabBar()->tabText(i);
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(tabs->tabBar()->currentIndex(), 0);
    auto* live = window->findChild<QWebEngineView*>(ObjectName(main_window::kLiveView));
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->isVisible());
    EXPECT_FALSE(
        window->findChild<QWebEngineView*>(ObjectName(main_window::kGuideView))->isVisible());
    // Every tab caption fits its tab: nothing is elided or clipped.
    for (int i = 0; i < tabs->tabBar()->count(); ++i)
        EXPECT_LE(tabs->tabBar()->tabRect(i).right(), tabs->width()) << i;
}

// The pointer over an image button shows its mouse-over picture; away from it, the normal one.
TEST_F(MainWindowTest, ImageButtonsShowTheirMouseOverPicture) {
    auto* close = window->findChild<ImageButton*>(ObjectName(main_window::kCloseButton));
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
