// SPDX-License-Identifier: MIT
// The title strip's minimise and home buttons.
#include <gtest/gtest.h>
#include <QDesktopServices>
#include <QUrl>
#include <QWebEngineView>

#include "tests/dialogs/dialogs_testing.h"

namespace quorin::testing {
namespace {

using TitleButtonsTest = PortalTest;

TEST_F(TitleButtonsTest, MinimiseAndRestoreKeepThePortal) {
    Child<SkinTabControl>(portal, main_window::kTabs)->tabBar()->setCurrentIndex(2);
    const PortalState before = State();
    Click(Child(portal, main_window::kMinimizeButton));
    EXPECT_TRUE(WaitUntil([&] { return portal->isMinimized(); }, 5000));
    EXPECT_TRUE(portal->windowState().testFlag(Qt::WindowMinimized));
    EXPECT_EQ(host.window(WindowId::Main), portal);

    portal->showNormal();
    EXPECT_TRUE(WaitUntil([&] { return !portal->isMinimized() && portal->isVisible(); }, 5000));
    EXPECT_EQ(State(), before);
    // Tab index 2 is the third page, 广告赞助.
    EXPECT_TRUE(Child<QWebEngineView>(portal, main_window::kSponsorsView)->isVisible())
        << "the third page no longer shows";
}

// Takes the addresses the desktop would open in a browser.
class BrowserStandIn : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

TEST_F(TitleButtonsTest, HomeButtonOpensTheHomePageInTheBrowser) {
    BrowserStandIn browser;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    const QList<QWebEngineView*> views = portal->findChildren<QWebEngineView*>();
    ASSERT_EQ(views.size(), 5);
    // Every page has loaded before the click, so nothing after it comes from opening the portal.
    int loaded = 0;
    for (QWebEngineView* view : views)
        QObject::connect(view, &QWebEngineView::loadFinished, view, [&loaded] { ++loaded; });
    ASSERT_TRUE(WaitUntil([&] { return loaded >= 5; }));
    WaitUntil([] { return false; }, 300);
    QMap<QString, QUrl> pages;
    int navigations = 0;
    for (QWebEngineView* view : views) {
        pages[view->objectName()] = view->url();
        QObject::connect(view, &QWebEngineView::loadStarted, view,
                         [&navigations] { ++navigations; });
        QObject::connect(view, &QWebEngineView::urlChanged, view,
                         [&navigations] { ++navigations; });
    }

    Click(Child(portal, main_window::kHomeButton));
    // Anything the click set off in the web views has time to show.
    WaitUntil([] { return false; }, 500);
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(QStringLiteral("http://home.quorin.test"))});
    EXPECT_EQ(navigations, 0);
    for (const QWebEngineView* view : views) {
        EXPECT_FALSE(view->url().isEmpty());
        EXPECT_EQ(view->url(), pages.value(view->objectName())) << view->objectName().toStdString();
    }
    EXPECT_TRUE(portal->isVisible());
}

}  // namespace
}  // namespace quorin::testing

#include "title_buttons_test.moc"
