// SPDX-License-Identifier: MIT
// The portal's keys with the Qt host and the program's own handlers: each key from a focused
// page, from the tab bar and from the title strip, and a page that takes a key keeps it.
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWheelEvent>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/web/heard_page.h"
#include "platform/web/mini_player.h"
#include "platform/web/portal_web_view.h"
#include "tests/dialogs/dialogs_testing.h"
#include "tests/support/web_testing.h"

namespace quorin::testing {
namespace {

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

enum class Place { Page, TabBar, TitleStrip };

const char* NameOf(Place place) {
    return place == Place::Page ? "page" : place == Place::TabBar ? "tab bar" : "title strip";
}

bool Loaded(QWebEngineView* view) {
    return WaitUntil(
        [&] { return Eval(view, U("document.readyState")).toString() == U("complete"); }, 20000);
}

// True once the page has drawn two frames since now: after a load or a zoom the engine drops
// input until the page shows again.
bool Drawn(QWebEngineView* view) {
    const QString arm =
        U("window.drawn = false; requestAnimationFrame(function () {"
          " requestAnimationFrame(function () { window.drawn = true; }); })");
    Eval(view, arm);
    return WaitUntil(
        [&] {
            const QVariant drawn = Eval(view, U("window.drawn"));
            if (!drawn.isValid()) Eval(view, arm);  // a new document came in the meantime
            return drawn.toBool();
        },
        10000);
}

// A key pressed where the focus is.
void Press(int key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

// A second page of the site to go back and forward between.
constexpr char kOtherPage[] =
    "<!doctype html><body data-marker=\"other\" style=\"background:#444\">other</body>";

// A page whose text field takes every key it is given, and notes it.
constexpr char kTakingPage[] = R"html(<!doctype html>
<body data-marker="taking" style="background:#333">
<input id="field" autofocus>
<script>
window.taken = [];
document.getElementById('field').addEventListener('keydown', function (event) {
    if (['Control', 'Shift', 'Alt', 'Meta'].indexOf(event.key) < 0) window.taken.push(event.key);
    event.preventDefault();
    event.stopPropagation();
});
</script></body>)html";

// The cases below reach into the fixture, so its helpers are public.
class PortalKeysTest : public PortalTest {
  public:
    using PortalTest::host;
    using PortalTest::portal;

    void SetUp() override {
        site.SetBody("/other.htm", kOtherPage, "text/html");
        PortalTest::SetUp();
        if (HasFatalFailure()) return;
        tabs = Child<SkinTabControl>(portal, main_window::kTabs);
        ASSERT_NE(tabs, nullptr);
        for (PortalWebView* view : portal->findChildren<PortalWebView*>())
            ASSERT_TRUE(Loaded(view)) << view->objectName().toStdString();
    }

    PortalWebView* InSight() {
        const PageStage& stage = host.webRoom().stage();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* view = top->findChild<PortalWebView*>();
                view && stage.placeOf(view) == PagePlace::FullScreen)
                return view;
        return tabs->page(tabs->tabBar()->currentIndex())->findChild<PortalWebView*>();
    }

    // Puts the focus where a person would: a click in the page (at `inPage`, by default near
    // its top left corner, where no page of the site has a link), Tab to the tab bar (whose
    // focus policy takes no clicks), a click on the title strip.
    AssertionResult Focus(Place where, QPoint inPage = QPoint(2, 2)) {
        PortalWebView* view = InSight();
        QWidget* top = view->window();
        top->activateWindow();
        if (!QTest::qWaitForWindowActive(top)) return AssertionFailure() << "inactive window";
        switch (where) {
            case Place::Page:
                QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, inPage);
                if (!WaitUntil([&] { return QApplication::focusWidget() == view->focusProxy(); },
                               5000))
                    return AssertionFailure() << "a click in the page left the focus in "
                                              << QApplication::focusWidget();
                // The engine hands the focus on to the page's document a moment later.
                if (!WaitUntil([&] { return Eval(view, U("document.hasFocus()")).toBool(); },
                               10000))
                    return AssertionFailure() << "the page's document has no focus";
                // After a zoom the engine drops input until the page shows again: Shift alone,
                // which means nothing to the page or the portal, goes until the page sees it.
                if (!KeysReachPage(view)) return AssertionFailure() << "the page takes no keys";
                break;
            case Place::TabBar:
                tabs->tabBar()->setFocus(Qt::TabFocusReason);
                if (!WaitUntil([&] { return tabs->tabBar()->hasFocus(); }, 5000))
                    return AssertionFailure() << "the tab bar took no focus";
                break;
            case Place::TitleStrip: {
                // Between the title and the home button: the window's own surface.
                view->setFocus(Qt::MouseFocusReason);
                const QPoint strip(440, 10);
                if (portal->childAt(strip) &&
                    !portal->childAt(strip)->testAttribute(Qt::WA_TransparentForMouseEvents))
                    return AssertionFailure() << "a control covers the title strip's point";
                QTest::mouseClick(portal, Qt::LeftButton, {}, strip);
                if (!WaitUntil([&] { return QApplication::focusWidget() == portal; }, 5000))
                    return AssertionFailure() << "a click on the title strip left the focus in "
                                              << QApplication::focusWidget();
                break;
            }
        }
        return AssertionSuccess();
    }

    AssertionResult LoadInSight(const QString& path) {
        PortalWebView* view = InSight();
        QSignalSpy finished(view, &QWebEngineView::loadFinished);
        view->load(QUrl(U("http://127.0.0.1:%1%2").arg(kTestSitePort).arg(path)));
        if (!finished.wait(20000)) return AssertionFailure() << "no end of load";
        return AssertionSuccess();
    }

    SkinTabControl* tabs = nullptr;
    Place place = Place::Page;  // where the keys of the current case come from
};

// One key: how the portal is before, and what must have come of the key.
struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    int tab;  // the page in view when the key comes
    std::function<AssertionResult(PortalKeysTest&)> prepare;
    std::function<AssertionResult(PortalKeysTest&, PortalWebView* before)> check;
};

AssertionResult Nothing(PortalKeysTest&) {
    return AssertionSuccess();
}

AssertionResult ShowsTab(PortalKeysTest& test, int tab) {
    if (WaitUntil([&] { return test.tabs->tabBar()->currentIndex() == tab; }, 5000))
        return AssertionSuccess();
    return AssertionFailure() << "tab " << test.tabs->tabBar()->currentIndex() << " shows, not "
                              << tab;
}

// A key that reloads: the page in view starts loading again, and finishes.
KeyCase Reloads(const char* name, int key, Qt::KeyboardModifiers modifiers) {
    struct Spies {
        std::unique_ptr<QSignalSpy> started, finished;
    };
    auto spies = std::make_shared<Spies>();
    return {name,
            key,
            modifiers,
            1,
            [spies](PortalKeysTest& test) {
                spies->started =
                    std::make_unique<QSignalSpy>(test.InSight(), &QWebEngineView::loadStarted);
                spies->finished =
                    std::make_unique<QSignalSpy>(test.InSight(), &QWebEngineView::loadFinished);
                return AssertionSuccess();
            },
            [spies](PortalKeysTest&, PortalWebView*) -> AssertionResult {
                if (!WaitUntil([&] { return spies->started->count() > 0; }, 10000))
                    return AssertionFailure() << "the page was not loaded again";
                if (!WaitUntil([&] { return spies->finished->count() > 0; }, 20000))
                    return AssertionFailure() << "the reload did not finish";
                return AssertionSuccess();
            }};
}

KeyCase GoesToTab(const char* name, int key, Qt::KeyboardModifiers modifiers, int from, int to) {
    return {name,      key,
            modifiers, from,
            &Nothing,  [to](PortalKeysTest& test, PortalWebView*) { return ShowsTab(test, to); }};
}

KeyCase Zooms(const char* name, int key, Qt::KeyboardModifiers modifiers, double from, double to) {
    return {name,
            key,
            modifiers,
            3,
            [from](PortalKeysTest& test) -> AssertionResult {
                // The key is pressed once the page is laid out at the zoom it starts from (its
                // width in CSS pixels is the view's divided by the zoom): the engine drops keys
                // while a new zoom is on its way to the page, and the case before may have just
                // changed it.
                PortalWebView* view = test.InSight();
                view->setZoomFactor(from);
                const int width = qRound(view->width() / from);
                const auto laidOut = [&] {
                    return std::abs(Eval(view, U("window.innerWidth")).toInt() - width) <= 1;
                };
                if (!WaitUntil(laidOut, 10000))
                    return AssertionFailure() << "the page is not laid out at zoom " << from;
                // Counts the keys with Ctrl that reach the page, for a failure to say whether
                // the key got there.
                Eval(view, U("window.ctrlKeys = 0; if (!window.countsCtrlKeys) {"
                             " window.countsCtrlKeys = true; addEventListener('keydown',"
                             " function (e) { if (e.ctrlKey) ++window.ctrlKeys; }, true); }"));
                return AssertionSuccess();
            },
            [from, to](PortalKeysTest&, PortalWebView* view) -> AssertionResult {
                const double atPress = view->zoomFactor();
                const bool zoomed =
                    WaitUntil([&] { return qFuzzyCompare(view->zoomFactor(), to); }, 5000);
                const double now = view->zoomFactor();
                // A key at a limit changes nothing, so the wait above does not tell whether it
                // has been handled yet, and one handled late would zoom the next case's page.
                // Keys are handled in order: once Ctrl+0 after it has acted, it has too.
                if (zoomed && qFuzzyCompare(from, to)) {
                    Press(Qt::Key_0, kCtrl);
                    if (!WaitUntil([&] { return qFuzzyCompare(view->zoomFactor(), 1.0); }, 5000)) {
                        return AssertionFailure()
                               << "Ctrl+0 after the key left the zoom at " << view->zoomFactor();
                    }
                }
                const int reached = Eval(view, U("window.ctrlKeys")).toInt();
                view->setZoomFactor(1.0);
                if (zoomed) return AssertionSuccess();
                return AssertionFailure()
                       << "zoom " << now << " from " << from << " (" << atPress
                       << " when the key was pressed), not " << to
                       << " (keys with Ctrl that reached the page: " << reached << ")";
            }};
}

const std::vector<KeyCase>& Cases() {
    static const std::vector<KeyCase> cases = {
        Reloads("F5", Qt::Key_F5, kNone),
        Reloads("Ctrl+R", Qt::Key_R, kCtrl),
        Reloads("Shift+F5", Qt::Key_F5, kShift),
        Reloads("Ctrl+Shift+R", Qt::Key_R, kCtrl | kShift),
        GoesToTab("Ctrl+Tab", Qt::Key_Tab, kCtrl, 0, 1),
        GoesToTab("Ctrl+Tab from the last", Qt::Key_Tab, kCtrl, 4, 0),
        GoesToTab("Ctrl+Shift+Tab", Qt::Key_Backtab, kCtrl | kShift, 2, 1),
        GoesToTab("Ctrl+Shift+Tab from the first", Qt::Key_Backtab, kCtrl | kShift, 0, 4),
        GoesToTab("Ctrl+PgDn", Qt::Key_PageDown, kCtrl, 4, 0),
        GoesToTab("Ctrl+PgUp", Qt::Key_PageUp, kCtrl, 0, 4),
        GoesToTab("Ctrl+1", Qt::Key_1, kCtrl, 3, 0),
        GoesToTab("Ctrl+4", Qt::Key_4, kCtrl, 0, 3),
        GoesToTab("Ctrl+5", Qt::Key_5, kCtrl, 1, 4),
        Zooms("Ctrl++", Qt::Key_Plus, kCtrl, 1.0, 1.1),
        Zooms("Ctrl+= at 200 %", Qt::Key_Equal, kCtrl, 2.0, 2.0),
        Zooms("Ctrl+-", Qt::Key_Minus, kCtrl, 1.0, 0.9),
        Zooms("Ctrl+- at 50 %", Qt::Key_Minus, kCtrl, 0.5, 0.5),
        Zooms("Ctrl+0", Qt::Key_0, kCtrl, 1.5, 1.0),
        {"Alt+Left", Qt::Key_Left, kAlt, 2,
         [](PortalKeysTest& test) { return test.LoadInSight(U("/other.htm")); },
         [](PortalKeysTest&, PortalWebView* view) -> AssertionResult {
             if (WaitUntil([&] { return !view->url().path().endsWith(U("other.htm")); }, 10000))
                 return AssertionSuccess();
             return AssertionFailure() << "still at " << view->url().toString().toStdString();
         }},
        {"Alt+Right", Qt::Key_Right, kAlt, 2,
         [](PortalKeysTest& test) -> AssertionResult {
             const AssertionResult loaded = test.LoadInSight(U("/other.htm"));
             if (!loaded) return loaded;
             PortalWebView* view = test.InSight();
             view->back();
             if (!WaitUntil([&] { return !view->url().path().endsWith(U("other.htm")); }, 10000))
                 return AssertionFailure() << "could not go back to go forward again";
             return Loaded(view) ? AssertionSuccess() : AssertionFailure() << "not loaded";
         },
         [](PortalKeysTest&, PortalWebView* view) -> AssertionResult {
             if (WaitUntil([&] { return view->url().path().endsWith(U("other.htm")); }, 10000))
                 return AssertionSuccess();
             return AssertionFailure() << "at " << view->url().toString().toStdString();
         }},
        // F11, then Esc from the full-screen window: the view is back in its page.
        {"F11 and Esc", Qt::Key_F11, kNone, 1, &Nothing,
         [](PortalKeysTest& test, PortalWebView* view) -> AssertionResult {
             QWidget* home = test.tabs->page(1);
             if (!WaitUntil(
                     [&] { return test.host.webRoom().stage().fullScreenWindow() != nullptr; },
                     5000))
                 return AssertionFailure() << "not full screen";
             QWidget* fullScreen = test.host.webRoom().stage().fullScreenWindow();
             if (!QTest::qWaitForWindowActive(fullScreen))
                 return AssertionFailure() << "the full-screen window is not active";
             if (fullScreen->geometry() != fullScreen->screen()->geometry())
                 return AssertionFailure() << "the full-screen window does not fill the screen";
             if (!Drawn(view)) return AssertionFailure() << "the page does not draw";
             QWidget* focus = QApplication::focusWidget();
             QTest::keyClick(focus ? focus : fullScreen, Qt::Key_Escape);
             if (!WaitUntil([&] { return !test.host.webRoom().stage().fullScreenWindow(); }, 5000))
                 return AssertionFailure() << "Esc did not end full screen";
             if (view->parentWidget() != home || !view->isVisible())
                 return AssertionFailure() << "the view is not back in its page";
             return AssertionSuccess();
         }},
        // Ctrl+M: the window's sound off, and it stays off while another page comes into
        // view (the page heard is picked again then); a second Ctrl+M brings the page heard
        // back, and that one only.
        {"Ctrl+M", Qt::Key_M, kCtrl, 0, &Nothing,
         [](PortalKeysTest& test, PortalWebView*) -> AssertionResult {
             const QList<PortalWebView*> views = test.portal->findChildren<PortalWebView*>();
             HeardPage* heard = &test.host.webRoom().heard();
             const auto heardAlone = [&](QWebEnginePage* page) {
                 for (PortalWebView* view : views)
                     if (view->page()->isAudioMuted() != (view->page() != page)) return false;
                 return true;
             };
             if (!WaitUntil([&] { return heardAlone(nullptr); }, 5000))
                 return AssertionFailure() << "a page is still heard";
             test.tabs->tabBar()->setCurrentIndex(1);
             PortalWebView* other = test.InSight();
             if (!WaitUntil([&] { return other->page()->isVisible(); }, 5000))
                 return AssertionFailure() << "the second page did not come into view";
             if (!heardAlone(nullptr))
                 return AssertionFailure() << "another page in view brought the sound back";
             if (!test.Focus(test.place)) return AssertionFailure() << "no focus for Ctrl+M";
             Press(Qt::Key_M, kCtrl);
             if (!WaitUntil([&] { return heard->heardPage() && heardAlone(heard->heardPage()); },
                            5000))
                 return AssertionFailure() << "a second Ctrl+M did not bring the page heard back";
             return AssertionSuccess();
         }},
        // Ctrl+Shift+M from any page: the live page (the first tab's) alone in the mini
        // player, the portal hidden; Ctrl+Shift+M from the page there brings both back, on the
        // tab that was in view.
        {"Ctrl+Shift+M and back", Qt::Key_M, kCtrl | kShift, 2, &Nothing,
         [](PortalKeysTest& test, PortalWebView*) -> AssertionResult {
             MiniPlayer* mini = test.host.webRoom().miniPlayer();
             if (!mini) return AssertionFailure() << "the room has no mini player";
             if (!WaitUntil([&] { return mini->isOpen(); }, 5000))
                 return AssertionFailure() << "no mini player";
             PortalWebView* live = mini->view();
             if (live->window() != mini->window())
                 return AssertionFailure() << "the live page is not in the mini player";
             if (test.portal->isVisible())
                 return AssertionFailure() << "the portal shows beside the mini player";
             if (!QTest::qWaitForWindowActive(mini->window()))
                 return AssertionFailure() << "the mini player is not active";
             if (!KeysReachPage(live)) return AssertionFailure() << "the page takes no keys";
             Press(Qt::Key_M, kCtrl | kShift);
             if (!WaitUntil([&] { return !mini->isOpen() && test.portal->isVisible(); }, 5000))
                 return AssertionFailure() << "a second Ctrl+Shift+M did not bring the portal back";
             if (live->parentWidget() != test.tabs->page(0))
                 return AssertionFailure() << "the live page is not back on the first tab";
             return ShowsTab(test, 2);
         }},
    };
    return cases;
}

void ExpectEveryKeyActsFrom(PortalKeysTest& test, Place place) {
    for (const KeyCase& c : Cases()) {
        SCOPED_TRACE(::testing::Message() << c.name << " from the " << NameOf(place));
        test.place = place;
        test.tabs->tabBar()->setCurrentIndex(c.tab);
        ASSERT_TRUE(Loaded(test.InSight()));
        ASSERT_TRUE(c.prepare(test));
        PortalWebView* before = test.InSight();
        ASSERT_TRUE(test.Focus(place));
        ASSERT_TRUE(Drawn(before));
        Press(c.key, c.modifiers);
        EXPECT_TRUE(c.check(test, before));
    }
}

TEST_F(PortalKeysTest, EachKeyActsFromAFocusedPage) {
    ExpectEveryKeyActsFrom(*this, Place::Page);
}

TEST_F(PortalKeysTest, EachKeyActsFromTheTabBar) {
    ExpectEveryKeyActsFrom(*this, Place::TabBar);
}

TEST_F(PortalKeysTest, EachKeyActsFromTheTitleStrip) {
    ExpectEveryKeyActsFrom(*this, Place::TitleStrip);
}

// The keys the page in the mini player leaves are the portal's: Ctrl+M turns the sound off and
// on there, and a key that shows another page brings the portal back on it.
TEST_F(PortalKeysTest, KeysInTheMiniPlayerAreThePortals) {
    MiniPlayer* mini = host.webRoom().miniPlayer();
    ASSERT_NE(mini, nullptr);
    host.webRoom().stage().place(mini->view(), PagePlace::MiniPlayer);
    ASSERT_TRUE(mini->isOpen());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mini->window()));
    PortalWebView* live = mini->view();
    ASSERT_TRUE(KeysReachPage(live));
    HeardPage& heard = host.webRoom().heard();
    for (bool off : {true, false}) {
        Press(Qt::Key_M, kCtrl);
        EXPECT_TRUE(WaitUntil([&] { return heard.soundOff() == off; }, 5000)) << off;
        EXPECT_TRUE(mini->isOpen());
    }
    Press(Qt::Key_2, kCtrl);
    EXPECT_TRUE(WaitUntil([&] { return !mini->isOpen() && portal->isVisible(); }, 5000));
    EXPECT_EQ(live->parentWidget(), tabs->page(0));
    EXPECT_TRUE(ShowsTab(*this, 1));
}

// Tab from the tab bar goes into the page in view, as in a browser, and Tab past the page's
// last field comes back out to the tab bar.
TEST_F(PortalKeysTest, TabGoesFromTheTabBarIntoThePageInViewAndOutAgain) {
    tabs->tabBar()->setCurrentIndex(2);
    PortalWebView* view = InSight();
    ASSERT_TRUE(Loaded(view));
    ASSERT_TRUE(Focus(Place::TabBar));
    Press(Qt::Key_Tab, kNone);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == view->focusProxy(); }, 5000))
        << "the focus is in " << QApplication::focusWidget();
    EXPECT_TRUE(WaitUntil([&] { return Eval(view, U("document.hasFocus()")).toBool(); }, 10000));
    const int fields =
        Eval(view,
             U("document.querySelectorAll('a[href], input, button, select, textarea').length"))
            .toInt();
    for (int i = 0; i <= fields && !tabs->tabBar()->hasFocus(); ++i) {
        Press(Qt::Key_Tab, kNone);
        WaitUntil([&] { return tabs->tabBar()->hasFocus(); }, 1000);
    }
    EXPECT_TRUE(tabs->tabBar()->hasFocus())
        << fields << " fields; the focus is in " << QApplication::focusWidget();
}

// Outside the pages the menu keys drop the program's menu from its button, wherever the
// pointer is; Esc closes it.
TEST_F(PortalKeysTest, MenuKeysOutsideThePagesOpenTheProgramMenuAtItsButton) {
    QWidget* button = Child(portal, main_window::kMenuButton);
    ASSERT_NE(button, nullptr);
    QCursor::setPos(portal->mapToGlobal(QPoint(100, 300)));  // far from the button
    for (Place where : {Place::TabBar, Place::TitleStrip}) {
        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_Menu, kNone}, std::pair{Qt::Key_F10, kShift}}) {
            SCOPED_TRACE(::testing::Message()
                         << QKeySequence(key | modifiers).toString().toStdString() << " from the "
                         << NameOf(where));
            ASSERT_TRUE(Focus(where));
            Recorder::calls.clear();
            Press(key, modifiers);
            QMenu* menu = Popup();
            ASSERT_TRUE(WaitUntil([&] { return menu->isVisible(); }, 5000));
            EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));
            // The program did what a click on the button does.
            EXPECT_EQ(Recorder::Count(WindowId::Main, U(main_window::kMenuButton)), 1);
            QTest::keyClick(menu, Qt::Key_Escape);
            EXPECT_TRUE(WaitUntil([&] { return !menu->isVisible(); }, 5000));
        }
    }
}

// In a page they open the page's menu, which has an entry for the program's menu.
TEST_F(PortalKeysTest, MenuKeysInAPageOpenItsMenuWithTheProgramMenuInIt) {
    QWidget* button = Child(portal, main_window::kMenuButton);
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, kNone}, std::pair{Qt::Key_F10, kShift}}) {
        SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
        ASSERT_TRUE(Focus(Place::Page));
        Press(key, modifiers);
        QMenu* pageMenu = nullptr;
        ASSERT_TRUE(WaitUntil(
            [&] { return (pageMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); },
            10000));
        EXPECT_EQ(pageMenu->objectName(), U("webViewMenu"));
        EXPECT_FALSE(Popup()->isVisible());
        QTest::keyClick(pageMenu, Qt::Key_Escape);
        ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }, 5000));
    }

    // Its entry picked with the pointer, the menu opened with the pointer's right button: from
    // Qt 6.8 on, a menu opened from the keyboard takes no pointer (it is worked with the keys).
    ASSERT_TRUE(Focus(Place::Page));
    QWidget* page = QApplication::focusWidget();
    PointerClick(page->mapToGlobal(page->rect().center()), 3);
    QPointer<QMenu> pageMenu;  // it goes once closed
    ASSERT_TRUE(WaitUntil(
        [&] { return (pageMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); },
        10000));
    // Moving about reads in Chinese, as the engine's translations have it, with its keys.
    QStringList texts;
    for (QAction* action : pageMenu->actions())
        if (!action->isSeparator()) texts << action->text();
    ASSERT_GE(texts.size(), 3) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts.mid(0, 3),
              (QStringList{U("后退\tAlt+左方向"), U("前进\tAlt+右方向"), U("重新加载\tF5")}));
    QAction* entry = pageMenu->findChild<QAction*>(U("programMenuEntry"));
    if (!entry)
        for (QAction* action : pageMenu->actions())
            if (action->objectName() == U("programMenuEntry")) entry = action;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), button->toolTip());
    ClickEntry(pageMenu, entry);
    QMenu* menu = Popup();
    ASSERT_TRUE(WaitUntil([&] { return menu->isVisible(); }, 5000));
    EXPECT_TRUE(!pageMenu || !pageMenu->isVisible());
    EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(WaitUntil([&] { return !menu->isVisible(); }, 5000));
}

// Ctrl+wheel over a page zooms it by the same steps as the keys, within the same range; the
// wheel without Ctrl is the page's.
TEST_F(PortalKeysTest, CtrlWheelZoomsThePageWithinItsRange) {
    PortalWebView* view = InSight();
    ASSERT_TRUE(Focus(Place::Page));
    ASSERT_TRUE(Drawn(view));
    const auto turn = [&](int notches, Qt::KeyboardModifiers modifiers) {
        QWidget* surface = view->focusProxy();
        const QPointF inside(surface->width() / 2.0, surface->height() / 2.0);
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent wheel(inside, surface->mapToGlobal(inside), QPoint(),
                              QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, modifiers,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(surface, &wheel);
        }
    };
    struct Case {
        int notches;
        double zoom;
    };
    for (const Case& c :
         {Case{1, 1.1}, Case{1, 1.25}, Case{-3, 0.9}, Case{20, 2.0}, Case{-30, 0.5}}) {
        SCOPED_TRACE(::testing::Message() << c.notches << " notches to " << c.zoom);
        turn(c.notches, kCtrl);
        EXPECT_TRUE(WaitUntil([&] { return qFuzzyCompare(view->zoomFactor(), c.zoom); }, 5000))
            << view->zoomFactor();
    }
    view->setZoomFactor(1.0);
    turn(3, kNone);
    WaitUntil([] { return false; }, 500);  // room for a zoom, which must not come
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.0);
}

// A text field that takes the keys keeps them: the page sees each one and the portal does
// nothing with it.
TEST_F(PortalKeysTest, APageThatTakesAKeyKeepsIt) {
    site.SetBody("/gg.htm", kTakingPage, "text/html");
    tabs->tabBar()->setCurrentIndex(3);
    PortalWebView* view = InSight();
    ASSERT_TRUE(LoadInSight(U("/other.htm")));  // so that Alt+Left has somewhere to go
    ASSERT_TRUE(LoadInSight(U("/gg.htm")));
    ASSERT_TRUE(Loaded(view));
    // A click in the field, as a person types into it.
    const QVariantList field =
        Eval(view,
             U("(function () { var r = document.getElementById('field')"
               ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()"))
            .toList();
    ASSERT_EQ(field.size(), 2);
    ASSERT_TRUE(Focus(Place::Page, QPoint(field[0].toInt(), field[1].toInt())));
    ASSERT_TRUE(WaitUntil(
        [&] { return Eval(view, U("document.activeElement.id")).toString() == U("field"); }, 5000));
    ASSERT_TRUE(Drawn(view));
    // The first keys after the focus comes may still miss the field (and come back as
    // unhandled): a plain letter, which is no key of the portal's, goes first until the
    // field has it.
    const QDeadlineTimer ready(20000);
    bool typed = false;
    while (!typed && !ready.hasExpired()) {
        Press(Qt::Key_X, kNone);
        typed = WaitUntil(
            [&] { return Eval(view, U("window.taken && window.taken[0]")).toString() == u"x"; },
            1000);
    }
    ASSERT_TRUE(typed) << "the field never took a key";
    ASSERT_TRUE(Eval(view, U("window.taken = []; true")).toBool());
    QSignalSpy loads(view, &QWebEngineView::loadStarted);
    const bool mutedBefore = view->page()->isAudioMuted();
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* seen;  // KeyboardEvent.key
    };
    const Key keys[] = {
        {Qt::Key_R, kCtrl, "r"},
        {Qt::Key_F5, kNone, "F5"},
        {Qt::Key_F5, kShift, "F5"},
        {Qt::Key_Tab, kCtrl, "Tab"},
        {Qt::Key_PageDown, kCtrl, "PageDown"},
        {Qt::Key_PageUp, kCtrl, "PageUp"},
        {Qt::Key_2, kCtrl, "2"},
        {Qt::Key_Plus, kCtrl, "+"},
        {Qt::Key_Minus, kCtrl, "-"},
        {Qt::Key_0, kCtrl, "0"},
        {Qt::Key_Left, kAlt, "ArrowLeft"},
        {Qt::Key_Right, kAlt, "ArrowRight"},
        {Qt::Key_F11, kNone, "F11"},
        {Qt::Key_M, kCtrl, "m"},
        {Qt::Key_Menu, kNone, "ContextMenu"},
        {Qt::Key_F10, kShift, "F10"},
    };
    // One key at a time: each reaches the page before the next is pressed.
    QStringList sent, taken;
    for (const Key& k : keys) {
        Press(k.key, k.modifiers);
        sent << U(k.seen);
        const bool reached = WaitUntil(
            [&] {
                taken = Eval(view, U("window.taken && window.taken.join(' ')"))
                            .toString()
                            .split(u' ', Qt::SkipEmptyParts);
                return taken.size() >= sent.size();
            },
            10000);
        ASSERT_TRUE(reached) << k.seen << ": the page took " << taken.join(u' ').toStdString()
                             << " at " << view->url().toString().toStdString() << ", "
                             << loads.count() << " loads";
    }
    EXPECT_EQ(taken, sent);
    WaitUntil([] { return false; }, 500);  // room for anything a key set off
    EXPECT_EQ(loads.count(), 0);
    EXPECT_EQ(tabs->tabBar()->currentIndex(), 3);
    EXPECT_EQ(view->url().path(), U("/gg.htm"));
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.0);
    EXPECT_EQ(host.webRoom().stage().fullScreenWindow(), nullptr);
    EXPECT_EQ(view->page()->isAudioMuted(), mutedBefore);
    EXPECT_FALSE(host.webRoom().heard().soundOff());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(Popup()->isVisible());
}

}  // namespace
}  // namespace quorin::testing
