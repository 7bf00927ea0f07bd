// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>
#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryFile>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/page_texts.h"
#include "app/product.h"
#include "platform/qt/skin_widgets.h"
#include "platform/web/full_screen_window.h"
#include "platform/web/hand_off.h"
#include "platform/web/page_recovery.h"
#include "platform/web/portal_web_view.h"
#include "platform/web/stderr_pace.h"
#include "platform/web/web_profile.h"
#include "platform/web/web_room.h"
#include "tests/support/gui_testing.h"
#include "tests/support/portal_like_window.h"
#include "tests/support/web_testing.h"
#include "tools/site/site_server.h"

// Addresses show as text in failure messages.
static void PrintTo(const QUrl& url, std::ostream* out) {
    *out << url.toString().toStdString();
}

namespace quorin {
namespace {

using testing::Eval;
using testing::LoadPage;
using testing::WaitUntil;

// Stands in for the desktop: records what would have gone to the browser or the mail program.
class DesktopStub : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public Q_SLOTS:
    void openUrl(const QUrl& url) { opened.append(url); }
};

QString Js(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Every scheme a page could try to hand to the desktop; none of them reaches the real one.
const char* const kSchemes[] = {"http",       "https", "mailto", "file",   "data",
                                "javascript", "ftp",   "qrc",    "chrome", "view-source",
                                "about",      "ws",    "blob"};

constexpr char kLinksPage[] = R"html(<!doctype html>
<html><head><style>
body { margin: 0; background: #203040; color: #fff; font: 14px sans-serif; }
a, button, img { display: block; width: 300px; height: 26px; margin: 3px; }
img { height: 60px; }
</style></head>
<body data-marker="links">
<a id="blank" href="/elsewhere.htm" target="_blank">target=_blank</a>
<button id="open" onclick="window.open('/opened.htm')">window.open</button>
<a id="mail" href="mailto:tv@quorin.test">mail</a>
<a id="file" href="file:///etc/passwd">file</a>
<a id="download" href="/file.bin">download</a>
<a id="attribute" href="/saved.htm" download>download attribute</a>
<button id="full" onclick="document.documentElement.requestFullscreen()">full screen</button>
<img id="picture" src="/picture.svg">
</body></html>)html";

constexpr char kPicture[] =
    R"html(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="60"><rect width="300" height="60" fill="#e62e3d"/></svg>)html";

constexpr char kPopUpPage[] = R"html(<!doctype html>
<body data-marker="popup" style="background:#333" onload="window.open('/popup.htm')">pop-up on load</body>)html";

// Leaves a cookie, local storage and an IndexedDB record behind, as far as the engine lets it.
constexpr char kStoringPage[] = R"html(<!doctype html>
<body data-marker="storing" style="background:#333"><script>
document.cookie = 'kept=1; max-age=31536000; path=/';
localStorage.setItem('kept', 'x'.repeat(100000));
var open = indexedDB.open('kept', 1);
open.onupgradeneeded = function () { open.result.createObjectStore('s'); };
open.onsuccess = function () {
    var tx = open.result.transaction('s', 'readwrite');
    tx.objectStore('s').put('x'.repeat(100000), 'k');
    tx.oncomplete = function () { document.body.dataset.stored = 'yes'; };
};
</script></body>)html";

// Files under the roots with their modification times.
std::map<std::string, std::string> FilesUnder(const QStringList& roots) {
    std::map<std::string, std::string> files;
    for (const QString& root : roots) {
        if (root.isEmpty()) continue;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            files[it.filePath().toStdString()] =
                it.fileInfo().lastModified().toString(Qt::ISODateWithMs).toStdString();
        }
    }
    return files;
}

int VisibleTopLevelWidgets() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible()) ++count;
    return count;
}

// A window laid out like the portal's: a black window, a tab control, a web view on each of
// its first two pages.
class PortalWebViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        site.SetBody("/links.htm", kLinksPage, "text/html");
        site.SetBody("/picture.svg", kPicture, "image/svg+xml");
        site.SetBody("/popup.htm", kPopUpPage, "text/html");
        site.SetBody("/storing.htm", kStoringPage, "text/html");
        site.SetBody(
            "/other.htm",
            "<!doctype html><body data-marker=\"other\" style=\"background:#444\">other</body>",
            "text/html");
        site.SetBody("/file.bin", std::string(64 * 1024, 'x'), "application/octet-stream");
        site.SetBody("/saved.htm", "<!doctype html><p>saved</p>", "text/html");
        ASSERT_TRUE(site.Start());
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &desktop, "openUrl");

        room =
            std::make_unique<WebRoom>(profile, SiteHostsOf(MainWindowDefinition()), WebPageTexts());
        testing::PortalLikeWindow made =
            testing::MakePortalLikeWindow({QStringLiteral("one"), QStringLiteral("two")},
                                          [this](QWidget* page) { return room->makeView(page); });
        window = std::move(made.window);
        tabs = made.tabs;
        view = made.views[0];
        other = made.views[1];
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override {
        window.reset();
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    QUrl Url(const std::string& path, const char* host = "127.0.0.1") const {
        return QUrl(QStringLiteral("http://%1:%2%3")
                        .arg(QLatin1String(host))
                        .arg(site.Port())
                        .arg(QString::fromStdString(path)));
    }

    static ::testing::AssertionResult Load(PortalWebView* target, const QUrl& url) {
        return LoadPage(target, url);
    }

    static QString Marker(PortalWebView* target) {
        return Eval(target, Js("document.body.dataset.marker")).toString();
    }

    // A real mouse click (a user gesture for the page) on the middle of the element, once the
    // page takes the pointer (PointerReaches).
    static ::testing::AssertionResult Click(PortalWebView* target, const char* selector,
                                            Qt::MouseButton button = Qt::LeftButton) {
        if (::testing::AssertionResult ready = PointerReaches(target); !ready) return ready;
        const QVariantList centre =
            Eval(target,
                 Js("(function () { var r = document.querySelector('%1').getBoundingClientRect();"
                    " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                     .arg(QLatin1String(selector)))
                .toList();
        if (centre.size() != 2) return ::testing::AssertionFailure() << "no element " << selector;
        QWidget* surface = target->focusProxy();
        if (!surface) return ::testing::AssertionFailure() << "the view has no surface yet";
        const QPoint point(static_cast<int>(centre[0].toDouble()),
                           static_cast<int>(centre[1].toDouble()));
        QTest::mouseMove(surface, point);
        QTest::mouseClick(surface, button, {}, point);
        return ::testing::AssertionSuccess();
    }

    // Whether the page takes the pointer: just after a load the engine may not pass input to
    // the new page yet, and a click then is lost (seen under load, twice).
    static ::testing::AssertionResult PointerReaches(PortalWebView* target) {
        if (!Eval(target, Js("window.pointerSeen = false; addEventListener('mousemove',"
                             " function () { window.pointerSeen = true; }); true"))
                 .toBool())
            return ::testing::AssertionFailure() << "no script runs in the page";
        int moves = 0;
        const bool seen = WaitUntil([&] {
            if (QWidget* surface = target->focusProxy())
                QTest::mouseMove(surface, QPoint(10 + moves++ % 2, 10));
            return Eval(target, Js("window.pointerSeen")).toBool();
        });
        if (!seen) return ::testing::AssertionFailure() << "the page never saw the pointer move";
        return ::testing::AssertionSuccess();
    }

    site::SiteServer site;
    DesktopStub desktop;
    WebProfile profile{WebProfileFolders::None()};  // outlives the room and its pages
    std::unique_ptr<WebRoom> room;                  // outlives the window and its views
    std::unique_ptr<QWidget> window;
    SkinTabControl* tabs = nullptr;
    PortalWebView* view = nullptr;
    PortalWebView* other = nullptr;
};

TEST_F(PortalWebViewTest, NewWindowsFromClicksGoToTheBrowserAndNoWindowAppears) {
    struct Case {
        const char* element;
        const char* path;
    };
    for (const Case& c : {Case{"#blank", "/elsewhere.htm"}, Case{"#open", "/opened.htm"}}) {
        SCOPED_TRACE(c.element);
        ASSERT_TRUE(Load(view, Url("/links.htm")));
        // The window before this one is far enough back (HandOffGate).
        QTest::qWait(static_cast<int>(HandOffGate::kBetween.count()));
        desktop.opened.clear();
        const int windows = VisibleTopLevelWidgets();
        ASSERT_TRUE(Click(view, c.element));
        ASSERT_TRUE(WaitUntil([&] { return !desktop.opened.isEmpty(); }, 10000));
        QTest::qWait(500);  // room for a second hand-over or a window, which must not come
        EXPECT_EQ(desktop.opened, QList<QUrl>{Url(c.path)});
        EXPECT_EQ(VisibleTopLevelWidgets(), windows);
        EXPECT_EQ(view->url(), Url("/links.htm"));
        EXPECT_EQ(Marker(view), QStringLiteral("links"));
    }
}

TEST_F(PortalWebViewTest, PopUpWithoutAClickIsRefused) {
    const int windows = VisibleTopLevelWidgets();
    ASSERT_TRUE(Load(view, Url("/popup.htm")));
    QTest::qWait(1500);  // the page's window.open has run by now; nothing may have come of it
    EXPECT_TRUE(desktop.opened.isEmpty()) << desktop.opened.first().toString().toStdString();
    EXPECT_EQ(VisibleTopLevelWidgets(), windows);
    EXPECT_EQ(Marker(view), QStringLiteral("popup"));
}

TEST_F(PortalWebViewTest, MailLinkGoesToTheMailProgramAndTheViewStays) {
    ASSERT_TRUE(Load(view, Url("/links.htm")));
    ASSERT_TRUE(Eval(view, Js("window.sameDocument = 42")).isValid());
    ASSERT_TRUE(Click(view, "#mail"));
    ASSERT_TRUE(WaitUntil([&] { return !desktop.opened.isEmpty(); }, 10000));
    QTest::qWait(500);
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl(QStringLiteral("mailto:tv@quorin.test"))});
    EXPECT_EQ(view->url(), Url("/links.htm"));
    EXPECT_EQ(Eval(view, Js("window.sameDocument")).toInt(), 42);
}

// Neither the page nor the program can take the view off the web.
TEST_F(PortalWebViewTest, LocalAndInternalAddressesAreRefused) {
    struct Case {
        const char* how;
        std::function<void(PortalWebView*)> go;
    };
    const auto script = [](const char* code) {
        return [code](PortalWebView* v) { Eval(v, Js(code)); };
    };
    const auto load = [](const char* url) {
        return [url](PortalWebView* v) { v->load(QUrl(QString::fromUtf8(url))); };
    };
    const Case cases[] = {
        {"link to file:", [](PortalWebView* v) { ASSERT_TRUE(Click(v, "#file")); }},
        {"location.href = file:", script("location.href = 'file:///etc/passwd'")},
        {"location.href = data:", script("location.href = 'data:text/html,<p>data</p>'")},
        {"location.href = view-source:", script("location.href = 'view-source:' + location.href")},
        {"load(file:)", load("file:///etc/passwd")},
        {"load(data:)", load("data:text/html,<p>data</p>")},
        {"load(chrome:)", load("chrome://gpu")},
        {"load(qrc:)", load("qrc:/assets/quorin.ico")},
        {"load(ftp:)", load("ftp://127.0.0.1/file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(Load(view, Url("/links.htm")));
        ASSERT_TRUE(Eval(view, Js("window.sameDocument = 42")).isValid());
        c.go(view);
        QTest::qWait(1000);  // a load that was let through has replaced the document by now
        EXPECT_EQ(view->url(), Url("/links.htm"));
        EXPECT_EQ(Eval(view, Js("window.sameDocument")).toInt(), 42);
        EXPECT_TRUE(desktop.opened.isEmpty());
    }
}

// A page that asks for each permission a page can ask for, and writes how each request ended
// in window.answer ("refused: ..." or "granted"); pointer lock and screen capture are asked from
// a click on #target, as they need one.
constexpr char kAskingPage[] = R"html(<!doctype html>
<body><button id="target" style="width:300px;height:100px">target</button><script>
function refused(why) { window.answer = 'refused: ' + why; }
function granted() { window.answer = 'granted'; }
function askNotifications() {
    Notification.requestPermission().then(function (r) { r === 'denied' ? refused(r) : granted(); });
}
function askLocation() {
    navigator.geolocation.getCurrentPosition(granted, function (e) { refused(e.code); });
}
function askMedia(constraints) {
    navigator.mediaDevices.getUserMedia(constraints).then(granted, function (e) { refused(e.name); });
}
var onClick = null;
document.getElementById('target').addEventListener('click', function () {
    if (onClick) { var ask = onClick; onClick = null; ask(); }
});
function askPointerLockOnClick() {
    onClick = function () { document.getElementById('target').requestPointerLock(); };
}
document.addEventListener('pointerlockerror', function () { refused('pointerlockerror'); });
document.addEventListener('pointerlockchange', function () {
    if (document.pointerLockElement) granted();
});
function askScreenOnClick() {
    onClick = function () {
        navigator.mediaDevices.getDisplayMedia({video: true}).then(granted, function (e) {
            refused(e.name);
        });
    };
}
</script></body>)html";

// Every permission a page asks for is refused, and at once: no request is left waiting (which
// grants nothing today, but only by silence).
TEST_F(PortalWebViewTest, EveryPermissionIsRefusedAtOnce) {
    site.SetBody("/asking.htm", kAskingPage, "text/html");
    ASSERT_TRUE(Load(view, Url("/asking.htm")));
    struct Ask {
        const char* what;
        const char* ask;
        bool click;  // the request is made from a click
    };
    const Ask asks[] = {
        {"notifications", "askNotifications()", false},
        {"location", "askLocation()", false},
        {"camera", "askMedia({video: true})", false},
        {"microphone", "askMedia({audio: true})", false},
        {"camera and microphone", "askMedia({audio: true, video: true})", false},
        {"pointer lock", "askPointerLockOnClick()", true},
        {"screen capture", "askScreenOnClick()", true},
    };
    for (const Ask& ask : asks) {
        Eval(view, Js("window.answer = 'waiting'; %1").arg(QLatin1String(ask.ask)));
        if (ask.click) {
            ASSERT_TRUE(Click(view, "#target")) << ask.what;
        }
        const auto answer = [&] { return Eval(view, Js("window.answer")).toString(); };
        EXPECT_TRUE(WaitUntil([&] { return answer() != u"waiting"; }, 5000))
            << ask.what << ": left waiting";
        EXPECT_TRUE(answer().startsWith(u"refused")) << ask.what << ": " << answer().toStdString();
    }
}

// A page that hands things to the desktop by itself, or from a click on #mail.
constexpr char kHandingPage[] = R"html(<!doctype html>
<body data-marker="handing">
<a id="mail" href="mailto:tv@quorin.test?subject=hi&attach=/etc/passwd&bcc=x@evil.test"
 style="display:block;width:300px;height:40px">mail</a>
</body>)html";

constexpr char kRefreshToMailPage[] = R"html(<!doctype html>
<meta http-equiv="refresh" content="0;url=mailto:tv@quorin.test"><body>refresh</body>)html";

// Downloads and other schemes reach the desktop only from a person's click just before, and
// not twice at once; a mail address goes with its recipients, subject and body only.
TEST_F(PortalWebViewTest, HandOffsOnlyFromAPerson) {
    site.SetBody("/handing.htm", kHandingPage, "text/html");
    site.SetBody("/refresh.htm", kRefreshToMailPage, "text/html");
    site.SetFault("/to-mail", site::Fault::RedirectTo, "mailto:tv@quorin.test");
    struct Case {
        const char* what;
        const char* script;  // run in the page, which no person touched
    };
    const Case unasked[] = {
        {"a script's mailto", "location.href = 'mailto:tv@quorin.test'"},
        {"a redirect to mailto", "location.href = '/to-mail'"},
        {"a meta refresh to mailto", "location.href = '/refresh.htm'"},
        {"downloads every 300 ms",
         "setInterval(function () { location.href = '/file.bin'; }, 300)"},
    };
    for (const Case& c : unasked) {
        ASSERT_TRUE(Load(view, Url("/handing.htm"))) << c.what;
        desktop.opened.clear();
        Eval(view, Js(c.script));
        QTest::qWait(2500);
        EXPECT_TRUE(desktop.opened.isEmpty())
            << c.what << ": " << desktop.opened.first().toString().toStdString();
    }

    ASSERT_TRUE(Load(view, Url("/handing.htm")));
    QTest::qWait(static_cast<int>(HandOffGate::kBetween.count()));
    desktop.opened.clear();
    ASSERT_TRUE(Click(view, "#mail"));
    ASSERT_TRUE(WaitUntil([&] { return !desktop.opened.isEmpty(); }, 10000));
    EXPECT_EQ(desktop.opened,
              QList<QUrl>{QUrl(QStringLiteral("mailto:tv@quorin.test?subject=hi"))});
    // A second click at once: not handed over again.
    ASSERT_TRUE(Click(view, "#mail"));
    QTest::qWait(1500);
    EXPECT_EQ(desktop.opened.size(), 1);
}

TEST_F(PortalWebViewTest, DownloadsGoToTheBrowserAndNothingIsSaved) {
    const QStringList downloadFolders = {
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
        view->page()->profile()->downloadPath()};
    struct Case {
        const char* element;
        const char* path;
    };
    for (const Case& c : {Case{"#download", "/file.bin"}, Case{"#attribute", "/saved.htm"}}) {
        SCOPED_TRACE(c.element);
        ASSERT_TRUE(Load(view, Url("/links.htm")));
        // The hand-off before this one is far enough back (HandOffGate).
        QTest::qWait(static_cast<int>(HandOffGate::kBetween.count()));
        desktop.opened.clear();
        const auto before = FilesUnder(downloadFolders);
        ASSERT_TRUE(Click(view, c.element));
        ASSERT_TRUE(WaitUntil([&] { return !desktop.opened.isEmpty(); }, 10000));
        QTest::qWait(1000);
        EXPECT_EQ(desktop.opened, QList<QUrl>{Url(c.path)});
        EXPECT_EQ(FilesUnder(downloadFolders), before);
        EXPECT_EQ(view->url(), Url("/links.htm"));
        EXPECT_EQ(Marker(view), QStringLiteral("links"));
    }
}

TEST_F(PortalWebViewTest, PagesLeaveNothingOnDisk) {
    QWebEngineProfile* engineProfile = view->page()->profile();
    EXPECT_TRUE(engineProfile->isOffTheRecord());
    EXPECT_EQ(other->page()->profile(), engineProfile);
    const QStringList roots = {
        engineProfile->persistentStoragePath(), engineProfile->cachePath(),
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation),
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation)};
    const auto before = FilesUnder(roots);
    ASSERT_TRUE(Load(view, Url("/storing.htm")));
    ASSERT_TRUE(WaitUntil(
        [&] { return Eval(view, Js("document.body.dataset.stored")).toString() == u"yes"; },
        10000));
    ASSERT_TRUE(Load(view, Url("/links.htm")));
    QTest::qWait(1000);
    EXPECT_EQ(FilesUnder(roots), before);
}

TEST_F(PortalWebViewTest, ContextMenuOffersNothingThatSaves) {
    ASSERT_TRUE(Load(view, Url("/links.htm")));
    const QWebEnginePage::WebAction forbidden[] = {QWebEnginePage::SavePage,
                                                   QWebEnginePage::DownloadImageToDisk,
                                                   QWebEnginePage::DownloadLinkToDisk,
                                                   QWebEnginePage::DownloadMediaToDisk,
                                                   QWebEnginePage::ViewSource,
                                                   QWebEnginePage::InspectElement,
                                                   QWebEnginePage::OpenLinkInNewWindow,
                                                   QWebEnginePage::OpenLinkInNewTab,
                                                   QWebEnginePage::OpenLinkInNewBackgroundTab,
                                                   QWebEnginePage::OpenLinkInThisWindow};
    for (const char* element : {"#picture", "#blank", "#full"}) {
        SCOPED_TRACE(element);
        ASSERT_TRUE(Click(view, element, Qt::RightButton));
        QMenu* menu = nullptr;
        ASSERT_TRUE(WaitUntil(
            [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); },
            10000));
        const QList<QAction*> actions = menu->actions();
        // Moving about is offered under the engine's names, with the keys beside them.
        for (QWebEnginePage::WebAction wanted : {QWebEnginePage::Reload, QWebEnginePage::Back})
            EXPECT_TRUE(std::any_of(actions.begin(), actions.end(), [&](QAction* action) {
                return action->text().startsWith(view->pageAction(wanted)->text() + u'\t');
            })) << wanted;
        for (QWebEnginePage::WebAction action : forbidden)
            EXPECT_FALSE(actions.contains(view->pageAction(action))) << action;
        for (QAction* action : actions)
            EXPECT_FALSE(action->text().contains(QStringLiteral("save"), Qt::CaseInsensitive))
                << action->text().toStdString();
        menu->close();
        ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }, 5000));
    }
}

// A page goes full screen from a click; Esc or the page itself brings the view back exactly
// where it was.
TEST_F(PortalWebViewTest, FullScreenAndBack) {
    struct Case {
        const char* how;
        std::function<void(QWidget* fullScreen)> leave;
    };
    const Case cases[] = {
        {"Esc",
         [](QWidget* fullScreen) {
             ASSERT_TRUE(QTest::qWaitForWindowActive(fullScreen));
             QWidget* focus = QApplication::focusWidget();
             QTest::keyClick(focus ? focus : fullScreen, Qt::Key_Escape);
         }},
        {"the page leaves", [this](QWidget*) { Eval(view, Js("document.exitFullscreen()")); }},
    };
    ASSERT_TRUE(Load(view, Url("/links.htm")));
    tabs->tabBar()->setCurrentIndex(0);
    const QRect geometry = view->geometry();
    const QRect inWindow(view->mapTo(window.get(), QPoint(0, 0)), view->size());
    const QRect windowGeometry = window->geometry();
    QWidget* const home = view->parentWidget();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(Click(view, "#full"));
        ASSERT_TRUE(WaitUntil(
            [&] {
                return room->stage().fullScreenWindow() &&
                       room->stage().fullScreenWindow()->isVisible();
            },
            10000));
        QPointer<QWidget> fullScreen = room->stage().fullScreenWindow();
        EXPECT_TRUE(fullScreen->isWindow());
        EXPECT_TRUE(fullScreen->isFullScreen());
        EXPECT_EQ(view->window(), fullScreen.data());
        EXPECT_EQ(fullScreen->geometry(), window->screen()->geometry());
        EXPECT_TRUE(WaitUntil([&] { return view->size() == fullScreen->size(); }, 5000));
        EXPECT_TRUE(WaitUntil(
            [&] { return Eval(view, Js("document.fullscreenElement !== null")).toBool(); }, 5000));

        c.leave(fullScreen);
        ASSERT_TRUE(WaitUntil([&] { return room->stage().fullScreenWindow() == nullptr; }, 10000));
        EXPECT_EQ(view->parentWidget(), home);
        EXPECT_EQ(view->window(), window.get());
        EXPECT_EQ(view->geometry(), geometry);
        EXPECT_EQ(QRect(view->mapTo(window.get(), QPoint(0, 0)), view->size()), inWindow);
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(tabs->tabBar()->currentIndex(), 0);
        EXPECT_EQ(window->geometry(), windowGeometry);
        EXPECT_TRUE(WaitUntil([&] { return fullScreen.isNull(); }, 5000));
        EXPECT_TRUE(WaitUntil(
            [&] { return Eval(view, Js("document.fullscreenElement === null")).toBool(); }, 5000));
        EXPECT_EQ(Marker(view), QStringLiteral("links"));
    }
}

// Full screen says how to leave, over the page, for a moment; the page stays full screen.
TEST_F(PortalWebViewTest, FullScreenSaysHowToLeave) {
    ASSERT_TRUE(Load(view, Url("/links.htm")));
    ASSERT_TRUE(Click(view, "#full"));
    ASSERT_TRUE(WaitUntil(
        [&] {
            return room->stage().fullScreenWindow() &&
                   room->stage().fullScreenWindow()->isVisible();
        },
        10000));
    QWidget* fullScreen = room->stage().fullScreenWindow();
    QPointer<QLabel> hint = fullScreen->findChild<QLabel*>(QStringLiteral("fullScreenHint"));
    ASSERT_FALSE(hint.isNull());
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral(u"按 Esc 退出全屏"));
    // Over the page, in the middle of the screen's width, and all of it on the screen.
    EXPECT_TRUE(fullScreen->rect().contains(hint->geometry()));
    EXPECT_LE(std::abs(hint->geometry().center().x() - fullScreen->rect().center().x()), 1);
    EXPECT_TRUE(WaitUntil([&] { return hint.isNull(); },
                          static_cast<int>(FullScreenWindow::kHintFor.count()) + 5000));
    EXPECT_EQ(room->stage().fullScreenWindow(), fullScreen);
    room->stage().place(view, PagePlace::Home);
    EXPECT_TRUE(WaitUntil([&] { return room->stage().fullScreenWindow() == nullptr; }, 10000));
}

// The colour the view shows near its bottom-left corner, away from any text.
QColor CornerColour(PortalWebView* target) {
    return target->grab().toImage().pixelColor(10, target->height() - 10);
}

// The view never flashes white over the black window while a page loads, and a page still
// shows on its own background, or on white when it has none.
TEST_F(PortalWebViewTest, BlackWhileLoadingAndThenThePagesOwnBackground) {
    site.SetBody("/slow.htm", "<!doctype html><p>slow</p>", "text/html");
    site.SetFault("/slow.htm", site::Fault::Drip);
    site.SetBody("/bare.htm", "<!doctype html><p>no background of its own</p>", "text/html");
    site.SetBody("/coloured.htm", "<!doctype html><body bgcolor=\"#102030\"><p>navy</p></body>",
                 "text/html");

    view->load(Url("/slow.htm"));
    ASSERT_TRUE(WaitUntil([&] { return site.Requests().size() > 0; }, 10000));
    QTest::qWait(1500);
    EXPECT_EQ(CornerColour(view), QColor(Qt::black));
    view->stop();

    ASSERT_TRUE(Load(view, Url("/bare.htm")));
    EXPECT_TRUE(WaitUntil([&] { return CornerColour(view) == QColor(Qt::white); }, 5000))
        << CornerColour(view).name().toStdString();
    ASSERT_TRUE(Load(view, Url("/coloured.htm")));
    EXPECT_TRUE(WaitUntil([&] { return CornerColour(view) == QColor(0x10, 0x20, 0x30); }, 5000))
        << CornerColour(view).name().toStdString();
}

TEST_F(PortalWebViewTest, KilledRendererIsReloadedAndOtherTabsCarryOn) {
    ASSERT_TRUE(Load(view, Url("/links.htm")));
    ASSERT_TRUE(Load(other, Url("/other.htm", "localhost")));
    const qint64 killed = view->page()->renderProcessPid();
    const qint64 untouched = other->page()->renderProcessPid();
    ASSERT_GT(killed, 0);
    ASSERT_GT(untouched, 0);
    ASSERT_NE(killed, untouched) << "the two pages share a renderer; the test can't kill one alone";
    QSignalSpy loads(view, &QWebEngineView::loadFinished);
    QSignalSpy otherEnded(other->page(), &QWebEnginePage::renderProcessTerminated);

    ASSERT_EQ(::kill(static_cast<pid_t>(killed), SIGKILL), 0);
    ASSERT_TRUE(WaitUntil([&] { return !loads.isEmpty(); }, 20000));
    EXPECT_TRUE(loads.first().at(0).toBool());
    EXPECT_EQ(view->url(), Url("/links.htm"));
    EXPECT_EQ(Marker(view), QStringLiteral("links"));
    EXPECT_GT(view->page()->renderProcessPid(), 0);
    EXPECT_NE(view->page()->renderProcessPid(), killed);
    EXPECT_TRUE(otherEnded.isEmpty());
    EXPECT_EQ(other->page()->renderProcessPid(), untouched);
    EXPECT_EQ(Marker(other), QStringLiteral("other"));
}

// A page whose renderer dies at every load reloads itself until its third crash in a row; then
// it says so over itself and waits: only a person loads it again, by the notice's button or by
// F5 through the portal's keys, and its crashes are counted afresh from there.
TEST_F(PortalWebViewTest, PageThatKeepsCrashingWaitsForAPersonsReload) {
    auto* recovery = new PageRecovery(view, PageWordsOf(WebPageTexts()));
    room->attachKeys(window.get(), tabs, {}, QString());
    QWidget* notice = recovery->notice();
    auto* button =
        notice->findChild<QPushButton*>(QString::fromLatin1(PageRecovery::kRetryNowName));
    auto* message = notice->findChild<QLabel*>();
    ASSERT_NE(button, nullptr);
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(Load(view, Url("/links.htm")));

    // Kills the page's renderer, as the kernel does to one out of memory, and waits until the
    // view has heard of its end.
    const auto crash = [&]() -> ::testing::AssertionResult {
        const qint64 pid = view->page()->renderProcessPid();
        if (pid <= 0) return ::testing::AssertionFailure() << "the page has no renderer";
        QSignalSpy ended(view->page(), &QWebEnginePage::renderProcessTerminated);
        if (::kill(static_cast<pid_t>(pid), SIGKILL) != 0)
            return ::testing::AssertionFailure() << "the renderer could not be killed";
        if (!WaitUntil([&] { return !ended.isEmpty(); }, 10000))
            return ::testing::AssertionFailure() << "the view never heard of the renderer's end";
        return ::testing::AssertionSuccess();
    };

    struct Way {
        const char* name;
        std::function<void()> reload;
    };
    const Way ways[] = {
        {"the notice's button", [&] { QTest::mouseClick(button, Qt::LeftButton); }},
        {"F5", [&] { QTest::keyClick(window.get(), Qt::Key_F5); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // After the first way, these show that the person's reload started the count afresh.
        for (std::size_t i = 1; i < CrashStreak::kInARow; ++i) {
            SCOPED_TRACE(i);
            QSignalSpy loads(view, &QWebEngineView::loadFinished);
            ASSERT_TRUE(crash());
            EXPECT_FALSE(notice->isVisible());
            ASSERT_TRUE(WaitUntil(
                [&] { return !loads.isEmpty() && view->page()->renderProcessPid() > 0; }, 20000))
                << "not reloaded";
            ASSERT_EQ(Marker(view), QStringLiteral("links"));
        }

        QSignalSpy started(view, &QWebEngineView::loadStarted);
        ASSERT_TRUE(crash());
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(message->text(), QStringLiteral(u"此网页已崩溃。"));
        EXPECT_EQ(button->text(), QStringLiteral(u"重新加载"));
        // Longer than the view's own reload takes to come: nothing comes.
        QTest::qWait(4 * static_cast<int>(PortalWebView::kReloadDelay.count()));
        EXPECT_TRUE(started.isEmpty()) << "reloaded without a person";
        EXPECT_TRUE(view->crashed());
        EXPECT_EQ(view->page()->renderProcessPid(), 0);
        EXPECT_TRUE(notice->isVisible());

        QSignalSpy loads(view, &QWebEngineView::loadFinished);
        way.reload();
        ASSERT_TRUE(WaitUntil([&] { return !loads.isEmpty(); }, 20000)) << "not loaded again";
        EXPECT_TRUE(loads.first().at(0).toBool());
        EXPECT_EQ(view->url(), Url("/links.htm"));
        EXPECT_EQ(Marker(view), QStringLiteral("links"));
        EXPECT_FALSE(view->crashed());
        EXPECT_FALSE(notice->isVisible());
        // The notice's button says again what it does while a page waits for the network.
        EXPECT_EQ(button->text(), QStringLiteral(u"立即重试"));
    }

    // The first crash since F5: the page reloads itself again.
    QSignalSpy loads(view, &QWebEngineView::loadFinished);
    ASSERT_TRUE(crash());
    EXPECT_TRUE(WaitUntil([&] { return !loads.isEmpty(); }, 20000)) << "not reloaded after F5";
    EXPECT_FALSE(notice->isVisible());
}

// The lines the portal writes on standard error (those that start with its app id) while this
// lives: standard error goes to a file of its own meanwhile.
class PortalLines {
  public:
    PortalLines() {
        std::fflush(stderr);
        if (!file_.open()) return;
        saved_ = ::dup(STDERR_FILENO);
        if (saved_ >= 0 && ::dup2(file_.handle(), STDERR_FILENO) < 0) {
            ::close(saved_);
            saved_ = -1;
        }
    }
    ~PortalLines() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    PortalLines(const PortalLines&) = delete;
    PortalLines& operator=(const PortalLines&) = delete;

    bool capturing() const { return saved_ >= 0; }

    QStringList lines() const {
        QFile written(file_.fileName());
        QStringList ours;
        if (!written.open(QIODevice::ReadOnly)) return ours;
        for (const QByteArray& line : written.readAll().split('\n'))
            if (line.startsWith(QUORIN_APP_ID ": ")) ours.append(QString::fromUtf8(line));
        return ours;
    }

  private:
    QTemporaryFile file_;
    int saved_ = -1;
};

// The least time between two lines of a kind on standard error.
constexpr std::chrono::milliseconds kLinePace = StderrPace::kEvery;

// An address on `server`.
QUrl At(const site::SiteServer& server, const char* path) {
    return QUrl(QString::fromStdString(server.BaseUrl() + path));
}

// Another site: a server of its own on another loopback address. The engine counts 127.0.0.2
// as another site than the test site's hosts (127.0.0.1 and localhost), as it counts a host of
// another registrable domain.
constexpr char kOtherSiteAddress[] = "127.0.0.2";

// `html` with %1 replaced by the address.
std::string Page(const char* html, const QUrl& address) {
    return QString::fromUtf8(html).arg(address.toString()).toStdString();
}

// `html` with %1 and %2 replaced by the addresses.
std::string Page(const char* html, const QUrl& first, const QUrl& second) {
    return QString::fromUtf8(html).arg(first.toString(), second.toString()).toStdString();
}

constexpr char kLookalikePage[] =
    "<!doctype html><body data-marker=\"lookalike\" style=\"background:#fff\">log in</body>";

// A page of the site with ways out to another site's page (%1): a link, a button whose script
// goes there, a form; and ways to a page of the site (%2): a link and a form.
constexpr char kLeavingPage[] = R"html(<!doctype html>
<body data-marker="leaving" style="margin:0">
<a id="away" href="%1" style="display:block;width:300px;height:40px">away</a>
<button id="scripted" onclick="location.href = '%1'"
 style="display:block;width:300px;height:40px">away by script</button>
<a id="within" href="%2" style="display:block;width:300px;height:40px">within</a>
<form id="away-form" action="%1" method="post"><input name="q" value="1"></form>
<form id="within-form" action="%2" method="get"><input name="q" value="1"></form>
</body>)html";

constexpr char kRefreshPage[] = R"html(<!doctype html>
<meta http-equiv="refresh" content="0;url=%1"><body data-marker="refreshing">refresh</body>)html";

// A frame of the site that moves the page it is in.
constexpr char kMovingTopPage[] = R"html(<!doctype html>
<body><script>top.location.href = '%1';</script></body>)html";

// A page of the site leaves it only from a person's click, and then in the desktop's browser:
// a script, a refresh, a redirect or a form that takes it to another site unasked is refused;
// the page stays as it was, and standard error says so in one line.
TEST_F(PortalWebViewTest, MovesToAnotherSiteThatNoClickAskedForAreRefused) {
    site::SiteServer elsewhere(kOtherSiteAddress);
    elsewhere.SetBody("/lookalike.htm", kLookalikePage, "text/html");
    ASSERT_TRUE(elsewhere.Start());
    const QUrl away = At(elsewhere, "/lookalike.htm");
    site.SetBody("/leaving.htm", Page(kLeavingPage, away, Url("/other.htm")), "text/html");
    site.SetBody("/refresh-away.htm", Page(kRefreshPage, away), "text/html");
    site.SetBody("/moving-top.htm", Page(kMovingTopPage, away), "text/html");
    site.SetFault("/to-away", site::Fault::RedirectTo, away.toString().toStdString());
    struct Case {
        const char* how;
        QString script;       // run in the page, which no person touched
        const char* staysAt;  // the site's page the view shows after it
        const char* marker;
    };
    const Case cases[] = {
        {"location.href", Js("location.href = '%1'").arg(away.toString()), "/leaving.htm",
         "leaving"},
        {"location.replace", Js("location.replace('%1')").arg(away.toString()), "/leaving.htm",
         "leaving"},
        {"a meta refresh", Js("location.href = '/refresh-away.htm'"), "/refresh-away.htm",
         "refreshing"},
        {"a server redirect", Js("location.href = '/to-away'"), "/leaving.htm", "leaving"},
        {"a form sent by a script", Js("document.getElementById('away-form').submit()"),
         "/leaving.htm", "leaving"},
        {"a frame of the site moving the page",
         Js("document.body.insertAdjacentHTML('beforeend', '<iframe src=\"/moving-top.htm\">')"),
         "/leaving.htm", "leaving"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The line of the case before is far enough back to let this one's through (StderrPace).
        if (&c != &cases[0]) QTest::qWait(static_cast<int>(kLinePace.count()));
        ASSERT_TRUE(Load(view, Url("/leaving.htm")));
        desktop.opened.clear();
        elsewhere.ClearRequests();
        PortalLines said;
        ASSERT_TRUE(said.capturing());
        Eval(view, c.script);
        // The refusal, or the hand-off that no click asked for, is said as it happens.
        EXPECT_TRUE(WaitUntil([&] { return !said.lines().isEmpty(); }, 10000));
        // Qt 6.8 can say the refresh page's address a moment after it shows it (seen once on
        // Debian 13: the refresh page's document, the address still the page before it).
        EXPECT_TRUE(WaitUntil([&] { return view->url() == Url(c.staysAt); }, 5000))
            << view->url().toString().toStdString();
        EXPECT_EQ(Marker(view).toStdString(), c.marker);
        EXPECT_TRUE(elsewhere.Requests().empty()) << elsewhere.Requests().front().target;
        EXPECT_TRUE(desktop.opened.isEmpty()) << desktop.opened.first().toString().toStdString();
        EXPECT_EQ(said.lines().size(), 1) << said.lines().join(u'\n').toStdString();
    }
}

// A person's click on a link to another site, or on a button whose script goes there, opens
// it in the desktop's browser, as a link to a new window does; the view stays on the site.
TEST_F(PortalWebViewTest, ClickToAnotherSiteGoesToTheBrowser) {
    site::SiteServer elsewhere(kOtherSiteAddress);
    elsewhere.SetBody("/lookalike.htm", kLookalikePage, "text/html");
    ASSERT_TRUE(elsewhere.Start());
    const QUrl away = At(elsewhere, "/lookalike.htm");
    site.SetBody("/leaving.htm", Page(kLeavingPage, away, Url("/other.htm")), "text/html");
    for (const char* element : {"#away", "#scripted"}) {
        SCOPED_TRACE(element);
        ASSERT_TRUE(Load(view, Url("/leaving.htm")));
        // The hand-off before this one is far enough back (HandOffGate).
        QTest::qWait(static_cast<int>(HandOffGate::kBetween.count()));
        desktop.opened.clear();
        ASSERT_TRUE(Click(view, element));
        ASSERT_TRUE(WaitUntil([&] { return !desktop.opened.isEmpty(); }, 10000));
        EXPECT_EQ(desktop.opened, QList<QUrl>{away});
        EXPECT_EQ(view->url(), Url("/leaving.htm"));
        EXPECT_EQ(Marker(view).toStdString(), "leaving");
        EXPECT_TRUE(elsewhere.Requests().empty()) << elsewhere.Requests().front().target;
    }
}

// Within the site's hosts a page goes wherever it is taken, and from one of its hosts to the
// other: by a click, a script, a refresh, a redirect, a form; back, forward and reload.
TEST_F(PortalWebViewTest, MovesWithinTheSiteStayInTheView) {
    const QUrl within = Url("/other.htm", "localhost");
    site.SetBody("/leaving.htm", Page(kLeavingPage, Url("/links.htm"), within), "text/html");
    site.SetBody("/refresh-within.htm", Page(kRefreshPage, within), "text/html");
    site.SetFault("/to-within", site::Fault::RedirectTo, within.toString().toStdString());
    const auto script = [](const char* code) {
        return [code](PortalWebView* v) { Eval(v, Js(code)); };
    };
    struct Case {
        const char* how;
        std::function<void(PortalWebView*)> go;
    };
    const Case cases[] = {
        {"a click", [](PortalWebView* v) { ASSERT_TRUE(Click(v, "#within")); }},
        {"location.href", script("location.href = document.getElementById('within').href")},
        {"a meta refresh", script("location.href = '/refresh-within.htm'")},
        {"a server redirect", script("location.href = '/to-within'")},
        {"a form", script("document.getElementById('within-form').submit()")},
    };
    const auto shows = [&](const QUrl& url, const char* marker) {
        return WaitUntil([&] {
            return view->url().adjusted(QUrl::RemoveQuery) == url &&
                   Marker(view) == QString::fromLatin1(marker);
        });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(Load(view, Url("/leaving.htm")));
        c.go(view);
        EXPECT_TRUE(shows(within, "other")) << view->url().toString().toStdString();
    }

    ASSERT_TRUE(Load(view, Url("/leaving.htm")));
    Eval(view, Js("location.href = document.getElementById('within').href"));
    ASSERT_TRUE(shows(within, "other"));
    Eval(view, Js("history.back()"));
    EXPECT_TRUE(shows(Url("/leaving.htm"), "leaving"));
    Eval(view, Js("history.forward()"));
    EXPECT_TRUE(shows(within, "other"));
    ASSERT_TRUE(Eval(view, Js("window.sameDocument = 42")).isValid());
    Eval(view, Js("location.reload()"));
    EXPECT_TRUE(WaitUntil([&] { return !Eval(view, Js("window.sameDocument")).isValid(); }))
        << "the page was not loaded again";
    EXPECT_TRUE(shows(within, "other"));
}

// Tells the page it is in where the frame's document came from.
constexpr char kFramedPage[] =
    "<!doctype html><script>parent.postMessage('framed from ' + location.host, '*');</script>";

// A page of the site with a frame on %1 that writes what it says in data-framed (the portal's
// own scripts in the frame post messages of their own, which it leaves alone).
constexpr char kFramingPage[] = R"html(<!doctype html>
<body data-marker="framing"><script>
addEventListener('message', function (e) {
    if (typeof e.data === 'string' && e.data.indexOf('framed from ') === 0)
        document.body.dataset.framed = e.data;
});
</script><iframe src="%1"></iframe></body>)html";

// Frames are free to go anywhere on the web (the site's adverts live in them): a frame of
// another site loads in a page of the site, and so does one sent there by a redirect.
TEST_F(PortalWebViewTest, FramesFromAnotherSiteLoad) {
    site::SiteServer elsewhere(kOtherSiteAddress);
    elsewhere.SetBody("/framed.htm", kFramedPage, "text/html");
    ASSERT_TRUE(elsewhere.Start());
    site.SetFault("/to-framed", site::Fault::RedirectTo,
                  At(elsewhere, "/framed.htm").toString().toStdString());
    struct Case {
        const char* how;
        QUrl frame;
    };
    const Case cases[] = {
        {"a frame of another site", At(elsewhere, "/framed.htm")},
        {"a frame redirected to another site", Url("/to-framed")},
    };
    const QString framed = QStringLiteral("framed from %1:%2")
                               .arg(QLatin1String(kOtherSiteAddress))
                               .arg(elsewhere.Port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        site.SetBody("/framing.htm", Page(kFramingPage, c.frame), "text/html");
        ASSERT_TRUE(Load(view, Url("/framing.htm")));
        EXPECT_TRUE(WaitUntil([&] {
            return Eval(view, Js("document.body.dataset.framed")).toString() == framed;
        })) << Eval(view, Js("document.body.dataset.framed")).toString().toStdString();
        EXPECT_EQ(view->url(), Url("/framing.htm"));
        EXPECT_EQ(Marker(view).toStdString(), "framing");
    }
}

// A frame of another site that sets cookies as a tracker does (SameSite=None, Secure: the
// engine already keeps other cookies from a frame of another site, and counts a loopback
// address as secure), then loads a picture of its site and tells its page what cookies it sees.
constexpr char kCookieFrame[] = R"html(<!doctype html><script>
document.cookie = 'script=1; SameSite=None; Secure; max-age=3600';
var picture = new Image();
picture.onload = picture.onerror = function () {
    parent.postMessage('cookies: ' + document.cookie, '*');
};
picture.src = '/picture.svg';
</script>)html";

// A page of the site that sets a cookie of its own and holds the frame %1.
constexpr char kCookiePage[] = R"html(<!doctype html>
<body data-marker="cookies"><script>
document.cookie = 'own=1; max-age=3600';
addEventListener('message', function (e) { document.body.dataset.framed = e.data; });
</script><iframe src="%1"></iframe></body>)html";

// Cookies stay with their own site, as current browsers keep them: a frame of another site
// in a page of the site neither sets a cookie (by its answers or by script) nor reads one its
// site set where it was the page itself; the site's own cookies work as ever.
TEST_F(PortalWebViewTest, FramesOfAnotherSiteHaveNoCookies) {
    site::SiteServer elsewhere(kOtherSiteAddress);
    elsewhere.SetBody("/framed.htm", kCookieFrame, "text/html");
    elsewhere.SetBody("/picture.svg", kPicture, "image/svg+xml");
    // An icon of its own, so the engine asks for no /favicon.ico after the page has loaded.
    elsewhere.SetBody("/home.htm",
                      "<!doctype html><link rel=\"icon\" href=\"data:,\">"
                      "<body data-marker=\"home\">home</body>",
                      "text/html");
    ASSERT_TRUE(elsewhere.Start());
    site.SetCookie("session=1; Max-Age=3600");
    site.SetBody("/cookies.htm", Page(kCookiePage, At(elsewhere, "/framed.htm")), "text/html");
    site.SetBody("/probe.txt", "probe");

    // The other site's cookie from a visit of its own (the program loads it as a page).
    elsewhere.SetCookie("held=1; SameSite=None; Secure; Max-Age=3600");
    ASSERT_TRUE(Load(other, At(elsewhere, "/home.htm")));
    elsewhere.SetCookie("tracker=1; SameSite=None; Secure; Max-Age=3600");
    elsewhere.ClearRequests();

    ASSERT_TRUE(Load(view, Url("/cookies.htm")));
    ASSERT_TRUE(WaitUntil(
        [&] { return Eval(view, Js("document.body.dataset.framed !== undefined")).toBool(); }));
    EXPECT_EQ(Eval(view, Js("document.body.dataset.framed")).toString().toStdString(), "cookies: ");
    // The frame and its picture were asked for, with no cookie.
    std::set<std::string> asked;
    for (const site::RequestRecord& request : elsewhere.Requests()) {
        asked.insert(request.target);
        EXPECT_EQ(request.cookie, "") << request.target;
    }
    EXPECT_TRUE(asked.contains("/framed.htm") && asked.contains("/picture.svg"));

    // What the other site holds now, as it sees it where it is the page itself: only its own.
    elsewhere.ClearRequests();
    ASSERT_TRUE(Load(other, At(elsewhere, "/home.htm")));
    ASSERT_FALSE(elsewhere.Requests().empty());
    EXPECT_EQ(elsewhere.Requests().front().cookie, "held=1");

    // The site's own cookies, from its answers and its script, are kept and sent back.
    const QString own = Eval(view, Js("document.cookie")).toString();
    EXPECT_TRUE(own.contains(u"session=1") && own.contains(u"own=1")) << own.toStdString();
    site.ClearRequests();
    Eval(view, Js("fetch('/probe.txt')"));
    ASSERT_TRUE(WaitUntil([&] { return !site.Requests().empty(); }));
    const std::string sent = site.Requests().front().cookie;
    EXPECT_NE(sent.find("session=1"), std::string::npos) << sent;
    EXPECT_NE(sent.find("own=1"), std::string::npos) << sent;
}

// A page that asks for new windows: from a click on #open, from one on #twice (two windows at
// once), or by itself as soon as it is sent out of sight (once window.openWhenHidden is set),
// saying so in its title.
constexpr char kPopUpsPage[] = R"html(<!doctype html>
<body data-marker="popups" style="margin:0">
<button id="open" onclick="window.open('/opened.htm')"
 style="display:block;width:300px;height:40px">open</button>
<button id="twice" onclick="window.open('/first.htm'); window.open('/second.htm')"
 style="display:block;width:300px;height:40px">twice</button>
<script>
addEventListener('keydown', function () { window.keySeen = true; });
document.addEventListener('visibilitychange', function () {
    if (!document.hidden || !window.openWhenHidden) return;
    window.open('/hidden.htm');
    document.title = 'asked';
});
</script></body>)html";

// Pop-ups pass the hand-off gate as downloads do: none without a person's input in the page,
// one for a click though the page asks for two, none from another click within
// HandOffGate::kBetween.
TEST_F(PortalWebViewTest, PopUpsOneForEachClickAndNotTwiceAtOnce) {
    site.SetBody("/popups.htm", kPopUpsPage, "text/html");
    ASSERT_TRUE(Load(view, Url("/popups.htm")));
    Eval(view, Js("window.open('/opened.htm'); true"));
    QTest::qWait(1000);  // the script's window has been asked for by now
    EXPECT_TRUE(desktop.opened.isEmpty()) << desktop.opened.first().toString().toStdString();

    ASSERT_TRUE(Click(view, "#twice"));
    ASSERT_TRUE(WaitUntil([&] { return !desktop.opened.isEmpty(); }, 10000));
    QTest::qWait(500);  // room for the second window, which must not come
    EXPECT_EQ(desktop.opened, QList<QUrl>{Url("/first.htm")});

    ASSERT_TRUE(Click(view, "#open"));
    QTest::qWait(1500);
    EXPECT_EQ(desktop.opened, QList<QUrl>{Url("/first.htm")});
    EXPECT_EQ(Marker(view), QStringLiteral("popups"));
}

// A page sent out of sight (another tab shown) opens no window, though a key was pressed in it
// just before and the engine still counts that key for it: the key that sends a page away
// (Ctrl+Tab) is the portal's, not the page's to spend.
TEST_F(PortalWebViewTest, APageSentOutOfSightOpensNoPopUp) {
    site.SetBody("/popups.htm", kPopUpsPage, "text/html");
    ASSERT_TRUE(Load(view, Url("/popups.htm")));
    ASSERT_TRUE(testing::KeysReachPage(view));
    ASSERT_TRUE(
        Eval(view, Js("window.openWhenHidden = true; window.keySeen = false; true")).toBool());
    QTest::keyClick(view->focusProxy(), Qt::Key_A);
    // The page has the key before it goes out of sight.
    ASSERT_TRUE(WaitUntil([&] { return Eval(view, Js("window.keySeen")).toBool(); }, 5000));
    tabs->tabBar()->setCurrentIndex(1);
    ASSERT_TRUE(WaitUntil([&] { return view->page()->title() == u"asked"; }, 5000))
        << "the page never asked for its window";
    QTest::qWait(1000);
    EXPECT_TRUE(desktop.opened.isEmpty()) << desktop.opened.first().toString().toStdString();
}

// A frame of another site that opens a window (%1) when its page tells it to, and tells its page
// when it is ready and when it has asked.
constexpr char kOpeningFrame[] = R"html(<!doctype html><body><script>
addEventListener('message', function (e) {
    if (e.data !== 'open') return;
    window.open('%1');
    parent.postMessage('asked', '*');
});
parent.postMessage('ready', '*');
</script></body>)html";

// A page of the site whose button tells its frame (%1) to open a window, and which writes what
// the frame says in data-ready and data-asked.
constexpr char kAskingFramePage[] = R"html(<!doctype html>
<body data-marker="asking-frame" style="margin:0"><script>
addEventListener('message', function (e) {
    if (e.data === 'ready' || e.data === 'asked') document.body.dataset[e.data] = 'yes';
});
</script>
<button id="ask" onclick="frames[0].postMessage('open', '*')"
 style="display:block;width:300px;height:40px">ask the frame</button>
<iframe src="%1"></iframe></body>)html";

// A click on the page is the page's: a frame of another site in it (an advert beside the
// player) asks for a window just after it, and gets none.
TEST_F(PortalWebViewTest, AFrameOfAnotherSiteCannotSpendAClickOnThePage) {
    site::SiteServer elsewhere(kOtherSiteAddress);
    ASSERT_TRUE(elsewhere.Start());
    elsewhere.SetBody("/opener.htm", Page(kOpeningFrame, At(elsewhere, "/opened.htm")),
                      "text/html");
    site.SetBody("/asking-frame.htm", Page(kAskingFramePage, At(elsewhere, "/opener.htm")),
                 "text/html");
    ASSERT_TRUE(Load(view, Url("/asking-frame.htm")));
    const auto told = [&](const char* what) {
        return Eval(view, Js("document.body.dataset.%1 === 'yes'").arg(QLatin1String(what)))
            .toBool();
    };
    ASSERT_TRUE(WaitUntil([&] { return told("ready"); }, 10000)) << "the frame never loaded";
    ASSERT_TRUE(Click(view, "#ask"));
    ASSERT_TRUE(WaitUntil([&] { return told("asked"); }, 10000)) << "the frame never asked";
    QTest::qWait(1000);
    EXPECT_TRUE(desktop.opened.isEmpty()) << desktop.opened.first().toString().toStdString();
    EXPECT_EQ(Marker(view).toStdString(), "asking-frame");
}

// A page that asks again and again for what it is refused (a download every 300 ms, nobody
// clicking) writes a line of it on standard error once every StderrPace::kEvery, the next
// line saying how many were held back.
TEST_F(PortalWebViewTest, ALoopOfRefusalsWritesALineEveryFewSeconds) {
    site.SetBody("/handing.htm", kHandingPage, "text/html");
    ASSERT_TRUE(Load(view, Url("/handing.htm")));
    PortalLines said;
    ASSERT_TRUE(said.capturing());
    Eval(view, Js("setInterval(function () { location.href = '/file.bin'; }, 300); true"));
    ASSERT_TRUE(WaitUntil([&] { return !said.lines().isEmpty(); }, 10000));
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    QTest::qWait(2000);  // half a dozen downloads more
    // However slow the machine, no more than one line for each kEvery begun.
    EXPECT_LE(said.lines().size(), 1 + sinceFirst.elapsed() / kLinePace.count())
        << said.lines().join(u'\n').toStdString();
    ASSERT_TRUE(WaitUntil([&] { return said.lines().size() > 1; },
                          static_cast<int>(kLinePace.count()) + 5000));
    EXPECT_TRUE(said.lines()[1].endsWith(u" more like it)")) << said.lines()[1].toStdString();
    EXPECT_TRUE(desktop.opened.isEmpty()) << desktop.opened.first().toString().toStdString();
}

}  // namespace
}  // namespace quorin

#include "portal_web_view_test.moc"
