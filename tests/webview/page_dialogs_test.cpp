// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/page_texts.h"
#include "assets/skin_palette.h"
#include "platform/qt/controls/controls.h"
#include "platform/qt/display_text.h"
#include "platform/qt/skin_widgets.h"
#include "platform/web/page_dialogs.h"
#include "platform/web/portal_web_view.h"
#include "tests/support/gui_testing.h"
#include "tests/support/portal_like_window.h"
#include "tests/support/web_testing.h"
#include "tools/site/site_server.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;
using testing::Eval;
using testing::LoadPage;
using testing::WaitUntil;
using Clock = PageDialogGate::Clock;

QString Js(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// ---------------------------------------------------------------------------------------------
// The rules, without a page.

// The steps of a page's dialogs and loads, each at its time; an Ask is shown or answered at once.
struct GateStep {
    const char* what;
    enum { Ask, Close, LoadStarts, LoadReplaces, LoadKeeps } action;
    Clock::duration at;
    bool shown = false;  // for Ask
};

void RunGateSteps(const std::vector<GateStep>& steps) {
    static_assert(PageDialogGate::kMostInARow == 3, "the steps count three dialogs to a row");
    PageDialogGate gate;
    const Clock::time_point t0{};
    for (const GateStep& step : steps) {
        switch (step.action) {
            case GateStep::Ask:
                EXPECT_EQ(gate.pass(t0 + step.at), step.shown)
                    << step.what << " (at "
                    << std::chrono::duration_cast<std::chrono::seconds>(step.at).count() << " s)";
                break;
            case GateStep::Close:
                gate.closed(t0 + step.at);
                break;
            case GateStep::LoadStarts:
                gate.loadStarted();
                break;
            case GateStep::LoadReplaces:
                gate.loadEnded(true);
                break;
            case GateStep::LoadKeeps:
                gate.loadEnded(false);
                break;
        }
    }
}

TEST(PageDialogGate, ThreeInARowThenNoneUntilAnotherDocument) {
    using Step = GateStep;
    RunGateSteps({
        {"first", Step::Ask, 0s, true},
        {"", Step::Close, 1s},
        {"second, read for a minute", Step::Ask, 2s, true},
        {"", Step::Close, 62s},
        {"third, just after", Step::Ask, 63s, true},
        {"", Step::Close, 64s},
        {"fourth in a row", Step::Ask, 65s, false},
        {"long after: still refused", Step::Ask, 600s, false},
        {"", Step::LoadStarts, 601s},
        {"", Step::LoadReplaces, 601s},
        {"after loading another document", Step::Ask, 602s, true},
        {"", Step::Close, 603s},
        {"a pause longer than the gap", Step::Ask, 603s + PageDialogGate::kRowGap + 1s, true},
        {"", Step::Close, 620s},
        {"second of a new row", Step::Ask, 621s, true},
        {"", Step::Close, 622s},
        {"third of the new row, at the gap's end", Step::Ask, 622s + PageDialogGate::kRowGap, true},
        {"", Step::Close, 640s},
        {"fourth of the new row", Step::Ask, 641s, false},
    });
}

// A load that leaves the document as it was (a refused move, an answer of 204) lifts nothing;
// one that replaced it does, and what was asked while it was under way counts for the new
// document.
TEST(PageDialogGate, OnlyALoadThatReplacedTheDocumentStartsAfresh) {
    using Step = GateStep;
    RunGateSteps({
        {"first", Step::Ask, 0s, true},
        {"", Step::Close, 1s},
        {"second", Step::Ask, 2s, true},
        {"", Step::Close, 3s},
        {"third", Step::Ask, 4s, true},
        {"", Step::Close, 5s},
        {"fourth", Step::Ask, 6s, false},
        // A move the portal refuses.
        {"", Step::LoadStarts, 7s},
        {"while a refused move is under way", Step::Ask, 8s, false},
        {"", Step::LoadKeeps, 9s},
        {"after the refused move", Step::Ask, 100s, false},
        // An answer of 204.
        {"", Step::LoadStarts, 101s},
        {"", Step::LoadKeeps, 102s},
        {"after an answer of 204", Step::Ask, 200s, false},
        {"", Step::LoadReplaces, 201s},
        {"after a load whose start was not seen", Step::Ask, 202s, false},
        // A new document, which the engine reports once it has loaded.
        {"", Step::LoadStarts, 300s},
        {"while a new page loads: the old page's row decides", Step::Ask, 301s, false},
        {"", Step::LoadStarts, 302s},  // another start within the same load
        {"", Step::LoadReplaces, 303s},
        {"the new page: second of a row with the one asked while it loaded", Step::Ask, 304s, true},
        {"", Step::Close, 305s},
        {"the new page's third", Step::Ask, 306s, true},
        {"", Step::Close, 307s},
        {"the new page's fourth", Step::Ask, 308s, false},
        // A load that asked nothing.
        {"", Step::LoadStarts, 400s},
        {"", Step::LoadReplaces, 401s},
        {"a document whose load asked nothing starts afresh", Step::Ask, 402s, true},
        {"", Step::Close, 403s},
        // A dialog shown while a load is under way counts for both documents.
        {"", Step::LoadStarts, 404s},
        {"shown while the next page loads", Step::Ask, 405s, true},
        {"", Step::Close, 406s},
        {"", Step::LoadReplaces, 407s},
        {"the next page: second", Step::Ask, 408s, true},
        {"", Step::Close, 409s},
        {"the next page: third", Step::Ask, 410s, true},
        {"", Step::Close, 411s},
        {"the next page: fourth", Step::Ask, 412s, false},
    });
}

TEST(PageDialogMessage, PlainBoundedText) {
    const QString longLine(3 * kMostShownCharacters, u'长');
    QString manyLines;
    for (int i = 0; i < 100; ++i) manyLines += QStringLiteral("line %1\n").arg(i);
    QStringList firstLines;
    for (int i = 0; i < kMostDialogLines; ++i) firstLines.append(QStringLiteral("line %1").arg(i));
    const QString expectedLines = firstLines.join(u'\n');
    // An emoji (two UTF-16 units) that straddles the cut.
    const QString straddling = QString(kMostShownCharacters - 1, u'x') + QStringLiteral(u"😀 tail");
    struct Case {
        const char* what;
        QString message;
        QString shown;
    };
    const Case cases[] = {
        {"short", QStringLiteral(u"你好"), QStringLiteral(u"你好")},
        {"markup stays text", QStringLiteral("<b>bold</b> <img src=x>"),
         QStringLiteral("<b>bold</b> <img src=x>")},
        {"line ends of every kind", QStringLiteral("a\r\nb\rc\nd\u2028e"),
         QStringLiteral("a\nb\nc\nd\ne")},
        {"tabs and controls",
         QStringLiteral("a\tb\x01"
                        "c\x7f"),
         QStringLiteral("a b c ")},
        {"trailing line ends", QStringLiteral("end\n\n\r\n"), QStringLiteral("end")},
        {"long line", longLine, QString(kMostShownCharacters, u'长') + u'…'},
        {"many lines", manyLines, expectedLines + u'…'},
        {"a pair never cut in two", straddling, QString(kMostShownCharacters - 1, u'x') + u'…'},
        {"empty", QString(), QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(PageDialogMessage(c.message), c.shown) << c.what;
}

// With the portal's own texts.
TEST(PageDialogTitle, NamesTheSiteThatAsksOrAnEmbeddedPage) {
    const QString embedded = QStringLiteral(u"此网页中嵌入的网页显示");
    struct Case {
        const char* what;
        const char* origin;  // of the frame that asks, as the engine hands it
        const char* page;    // the page the view shows
        QString title;
    };
    const Case cases[] = {
        {"the page itself", "http://tv.quorin.test/", "http://tv.quorin.test/a.htm",
         QStringLiteral(u"来自 tv.quorin.test 的网页消息")},
        {"a frame of the page's origin", "http://tv.quorin.test/", "http://tv.quorin.test/live.asp",
         QStringLiteral(u"来自 tv.quorin.test 的网页消息")},
        {"a port of its own", "http://127.0.0.1:18080/", "http://127.0.0.1:18080/guide.htm",
         QStringLiteral(u"来自 127.0.0.1:18080 的网页消息")},
        {"the scheme's port, spelled", "http://tv.quorin.test:80/", "http://tv.quorin.test/a.htm",
         QStringLiteral(u"来自 tv.quorin.test 的网页消息")},
        {"https's port, spelled", "https://tv.quorin.test:443/", "https://tv.quorin.test/",
         QStringLiteral(u"来自 tv.quorin.test 的网页消息")},
        {"http's port under https", "https://tv.quorin.test:80/", "https://tv.quorin.test:80/a",
         QStringLiteral(u"来自 tv.quorin.test:80 的网页消息")},
        {"IPv6", "http://[::1]:8080/", "http://[::1]:8080/a.htm",
         QStringLiteral(u"来自 [::1]:8080 的网页消息")},
        // Look-alike letters show as what they are.
        {"look-alike letters", "http://xn--pple-43d.test/", "http://xn--pple-43d.test/a.htm",
         QStringLiteral(u"来自 xn--pple-43d.test 的网页消息")},
        // A frame of any other origin is an embedded page's, whoever it says it is.
        {"a frame of another site", "http://ads.example/", "http://tv.quorin.test/a.htm", embedded},
        {"a frame of another of the site's hosts", "http://www.quorin.test/",
         "http://tv.quorin.test/a.htm", embedded},
        {"a frame of a host ending in the page's", "http://ads.tv.quorin.test/",
         "http://tv.quorin.test/a.htm", embedded},
        {"a frame of another port", "http://tv.quorin.test:8080/", "http://tv.quorin.test/a.htm",
         embedded},
        {"a frame of another scheme", "https://tv.quorin.test/", "http://tv.quorin.test/a.htm",
         embedded},
        // An opaque origin (a sandboxed frame) comes empty: never the page's host.
        {"a sandboxed frame", "", "http://tv.quorin.test/guide.htm", embedded},
        // A page without a host names no site, nor do the frames of none in it.
        {"a page without a host", "", "about:blank", QStringLiteral(u"来自网页的消息")},
        {"a data: page", "", "data:text/html,hi", QStringLiteral(u"来自网页的消息")},
        {"a frame of a site in a page without a host", "http://ads.example/", "about:blank",
         embedded},
    };
    const PageWords texts = PageWordsOf(WebPageTexts());
    for (const Case& c : cases)
        EXPECT_EQ(PageDialogTitle(texts, QUrl(QString::fromLatin1(c.origin)),
                                  QUrl(QString::fromLatin1(c.page))),
                  c.title)
            << c.what << ": " << c.origin << " in " << c.page;
}

// The panel is drawn as the exit confirmation is: as wide, its title strip row for row and its
// frame as the window's picture has them, and its buttons as that window's push buttons are
// built from their definition (face, size, the tint of each state), whatever their caption.
TEST(PageDialogOverlay, LooksAsTheExitConfirmation) {
    const WindowDefinition& exitWindow = ExitConfirmWindowDefinition();
    const ControlDefinition* confirm = nullptr;
    for (const ControlDefinition& control : exitWindow.controls)
        if (FromGbk(control.name) == testing::ObjectName(exit_window::kConfirmButton))
            confirm = &control;
    ASSERT_NE(confirm, nullptr);
    QWidget view;
    view.resize(800, 600);
    auto* dialog =
        new PageDialogOverlay(&view, PageDialogKind::Confirm, PageWordsOf(WebPageTexts()),
                              QStringLiteral("title"), QStringLiteral("message"), {});
    QWidget* panel = dialog->panel();
    EXPECT_EQ(panel->width(), exitWindow.width);

    const auto image = [](QWidget* widget) {
        QImage drawn(widget->size(), QImage::Format_RGB32);
        drawn.fill(Qt::magenta);
        widget->render(&drawn, {}, {}, QWidget::DrawWindowBackground);
        return drawn;
    };
    const QImage drawn = image(panel);
    const QImage picture = QImage(QStringLiteral(":/assets/exit_background.bmp"))
                               .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    // A column of the picture with nothing on its strip but the strip.
    const int x = exitWindow.width / 2;
    for (int y = 0; y < skin::kTitleStripHeight; ++y)
        EXPECT_EQ(QColor(drawn.pixel(x, y)), QColor(picture.pixel(x, y)))
            << "title strip row " << y;
    const QRgb frame = picture.pixel(0, exitWindow.height / 2);
    for (const QPoint at : {QPoint(0, drawn.height() / 2), QPoint(drawn.width() - 1, 40),
                            QPoint(x, drawn.height() - 1)})
        EXPECT_EQ(QColor(drawn.pixel(at)), QColor(frame)) << at.x() << "," << at.y();

    for (QAbstractButton* button : {dialog->okButton(), dialog->cancelButton()}) {
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->size(), QSize(confirm->width, confirm->height));
        SkinnedPushButton built(Picture(confirm->pictures[0]),
                                {ToColor(confirm->stateColors[0]), ToColor(confirm->stateColors[1]),
                                 ToColor(confirm->stateColors[2])},
                                nullptr);
        built.setText(button->text());
        built.setFont(button->font());
        built.setFixedSize(confirm->width, confirm->height);
        struct State {
            const char* name;
            bool underMouse, down;
        };
        for (const State state : {State{"normal", false, false}, State{"mouse-over", true, false},
                                  State{"pressed", true, true}}) {
            for (QAbstractButton* each : {button, static_cast<QAbstractButton*>(&built)}) {
                each->setAttribute(Qt::WA_UnderMouse, state.underMouse);
                each->setDown(state.down);
            }
            EXPECT_EQ(image(button), image(&built)) << state.name;
        }
        button->setDown(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Dialogs of pages in a window like the portal's.

// A page that asks on request. askInARow(call, times, message) asks `times` times, each with
// `call` ('alert', 'confirm' or 'prompt'), once the script that started it has returned;
// window.answers holds each answer as text, window.done says the loop is over. Loaded with
// "?ask" it asks once by itself (a confirm; "?ask=prompt" a prompt).
constexpr char kAskingPage[] = R"html(<!doctype html>
<html><head><meta charset="utf-8"></head>
<body data-marker="asking" style="margin:0;background:#203040;color:#fff;font:14px sans-serif">
<button id="target" style="width:300px;height:60px">target</button>
<p>节目预告 · 正在直播</p>
<script>
window.answers = []; window.done = false;
function askInARow(call, times, message) {
    window.answers = []; window.done = false;
    setTimeout(function () {
        for (var i = 1; i <= times; ++i) {
            var text = message || ('第 ' + i + ' 次');
            var answer = call === 'alert' ? alert(text)
                       : call === 'confirm' ? confirm(text) : prompt(text, '默认');
            window.answers.push(answer === undefined ? 'undefined'
                                : answer === null ? 'null' : String(answer));
        }
        window.done = true;
    }, 0);
    return true;
}
var asked = /^\?ask(?:=(\w+))?$/.exec(location.search);
if (asked) askInARow(asked[1] || 'confirm', 1, null);
</script></body></html>)html";

constexpr char kOtherPage[] =
    R"html(<!doctype html><body data-marker="other" style="background:#444">other</body>)html";

// Asks the leave question when a load takes the page away, once a person has clicked in it.
constexpr char kLeavingPage[] = R"html(<!doctype html>
<body data-marker="leaving" style="margin:0;background:#302020">
<button id="target" style="width:300px;height:60px">target</button>
<script>
window.addEventListener('beforeunload', function (event) {
    event.preventDefault();
    event.returnValue = '';
});
</script></body>)html";

// Acts on each page dialog as it comes up. A dialog holds the engine's call until it is answered
// and the test's own code waits meanwhile, so the watch acts from within the dialog's wait: it
// looks for a new dialog every 20 ms, notes what it shows and whether the rest of the window
// still answers a click, then does the next of `acts` (OK when none are left). Whatever else
// would hold the page for ever is noted and closed at once, so that the test fails instead of
// hanging: a dialog over a view out of sight, and a modal dialog that is not the page's own.
class DialogWatch : public QObject {
  public:
    using Act = std::function<void(PageDialogOverlay*)>;
    struct Seen {
        QString title;
        QString message;
        bool visible = true;           // it could be seen (its view is shown)
        int dialogsUp = 0;             // visible at the same time, this one included
        bool modalWidget = false;      // QApplication::activeModalWidget() was set
        bool buttonAnswered = false;   // a button of the window took a click
        bool panelInsideView = false;  // the whole panel lies within the view
    };

    DialogWatch(QWidget* window, QAbstractButton* button, std::vector<Act> acts = {})
        : window_(window), button_(button), acts_(std::move(acts)) {
        connect(&timer_, &QTimer::timeout, this, &DialogWatch::look);
        timer_.start(20);
    }

    std::vector<Seen> seen;

  private:
    void look() {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            Seen note;
            note.title = modal->windowTitle();
            note.modalWidget = true;
            seen.push_back(note);
            modal->close();
            return;
        }
        int up = 0;
        PageDialogOverlay* fresh = nullptr;
        for (PageDialogOverlay* overlay : window_->findChildren<PageDialogOverlay*>()) {
            const bool known = std::count(handled_.begin(), handled_.end(), overlay) > 0;
            if (!known && !overlay->isVisible()) {
                handled_.emplace_back(overlay);
                seen.push_back(
                    {.title = overlay->title(), .message = overlay->message(), .visible = false});
                overlay->dismiss();
                continue;
            }
            if (!overlay->isVisible()) continue;
            ++up;
            if (!known) fresh = overlay;
        }
        if (!fresh) return;
        handled_.emplace_back(fresh);
        Seen note{.title = fresh->title(), .message = fresh->message(), .dialogsUp = up};
        note.modalWidget = QApplication::activeModalWidget() != nullptr;
        if (button_) {
            QSignalSpy clicked(button_, &QAbstractButton::clicked);
            QTest::mouseClick(button_, Qt::LeftButton);
            note.buttonAnswered = clicked.size() == 1;
        }
        QWidget* view = fresh->parentWidget();
        note.panelInsideView = view->rect().contains(
            QRect(fresh->panel()->mapTo(view, QPoint(0, 0)), fresh->panel()->size()));
        seen.push_back(note);
        const std::size_t step = seen.size() - 1;
        // A step that failed half-way must not leave the page waiting for ever: the dialog
        // goes with the overlay, which its page deletes once answered.
        QTimer::singleShot(10000, fresh, [fresh, step] {
            ADD_FAILURE() << "the dialog is still there 10 s after step " << step;
            fresh->dismiss();
        });
        if (step < acts_.size())
            acts_[step](fresh);
        else
            QTest::mouseClick(fresh->okButton(), Qt::LeftButton);
    }

    QPointer<QWidget> window_;
    QPointer<QAbstractButton> button_;
    std::vector<Act> acts_;
    std::vector<QPointer<PageDialogOverlay>> handled_;
    QTimer timer_;
};

// A window laid out like the portal's: a title strip with a close button, a tab control, a web
// view on each of its first two pages.
class PageDialogsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        site.SetBody("/asking.htm", kAskingPage, "text/html; charset=utf-8");
        site.SetBody("/other.htm", kOtherPage, "text/html");
        site.SetBody("/leaving.htm", kLeavingPage, "text/html");
        ASSERT_TRUE(site.Start());

        testing::PortalLikeWindow made =
            testing::MakePortalLikeWindow({QStringLiteral("one"), QStringLiteral("two")},
                                          [](QWidget* page) { return MakeView(page); });
        window = std::move(made.window);
        tabs = made.tabs;
        view = made.views[0];
        other = made.views[1];
        closeButton = new QPushButton(QStringLiteral("x"), window.get());
        closeButton->setGeometry(660, 1, 31, 21);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(Load(view, Url("/asking.htm")));
        ASSERT_TRUE(Load(other, Url("/asking.htm")));
    }

    void TearDown() override { window.reset(); }

    // A view on a page of the tab control. Not one of a WebRoom's: no page is ever frozen
    // here while it is out of view.
    static PortalWebView* MakeView(QWidget* page) {
        auto* made = new PortalWebView(QWebEngineProfile::defaultProfile(),
                                       SiteHostsOf(MainWindowDefinition()), page);
        made->setDialogTexts(PageWordsOf(WebPageTexts()));
        made->show();
        return made;
    }

    QUrl Url(const char* path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2")
                        .arg(site.Port())
                        .arg(QString::fromLatin1(path)));
    }

    static ::testing::AssertionResult Load(PortalWebView* target, const QUrl& url) {
        return LoadPage(target, url);
    }

    // Starts the page's questions and waits until its loop is over: the page's answers.
    static QStringList AskInARow(PortalWebView* target, const char* call, int times,
                                 const QString& message = {}) {
        const QString start = Js("askInARow('%1', %2, %3)")
                                  .arg(QLatin1String(call))
                                  .arg(times)
                                  .arg(message.isNull() ? Js("null") : Js("'%1'").arg(message));
        if (!Eval(target, start).toBool()) return {QStringLiteral("(not started)")};
        if (!WaitUntil([&] { return Eval(target, Js("window.done")).toBool(); }, 60000))
            return {QStringLiteral("(not done)")};
        return Eval(target, Js("window.answers")).toStringList();
    }

    // A person's click in the page, repeated until the page has taken one (the engine drops
    // input to a page it has not drawn yet).
    static ::testing::AssertionResult ClickPage(PortalWebView* target) {
        const auto active = [target] {
            return Eval(target, Js("navigator.userActivation.hasBeenActive")).toBool();
        };
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            QWidget* surface = target->focusProxy();
            if (surface) {
                QTest::mouseMove(surface, QPoint(100, 30));
                QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 30));
            }
            if (WaitUntil(active, 1000)) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the page took no click";
    }

    QString Title() const {
        return QStringLiteral(u"来自 127.0.0.1:%1 的网页消息").arg(site.Port());
    }

    site::SiteServer site;
    std::unique_ptr<QWidget> window;
    QPushButton* closeButton = nullptr;
    SkinTabControl* tabs = nullptr;
    PortalWebView* view = nullptr;
    PortalWebView* other = nullptr;
};

QStringList Repeated(const char* answer, int times) {
    QStringList list;
    for (int i = 0; i < times; ++i) list.append(QString::fromUtf8(answer));
    return list;
}

// A page asking in a loop, in view: its dialogs come one at a time over the page, the rest of
// the window answers meanwhile, and after the third the page is answered at once until its
// loop ends.
TEST_F(PageDialogsTest, AskingInALoopStopsAfterThreeAndTheWindowAnswersMeanwhile) {
    constexpr int kAsked = 200;
    const int shown = static_cast<int>(PageDialogGate::kMostInARow);
    struct Case {
        const char* call;
        const char* okAnswer;         // a dialog answered with 确定
        const char* dismissedAnswer;  // a dialog refused
    };
    const Case cases[] = {
        {"alert", "undefined", "undefined"},
        {"confirm", "true", "false"},
        {"prompt", "默认", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ASSERT_TRUE(Load(view, Url("/asking.htm")));
        DialogWatch watch(window.get(), closeButton);
        const QStringList answers = AskInARow(view, c.call, kAsked);
        EXPECT_EQ(answers,
                  Repeated(c.okAnswer, shown) + Repeated(c.dismissedAnswer, kAsked - shown));
        ASSERT_EQ(watch.seen.size(), static_cast<std::size_t>(shown));
        for (int i = 0; i < shown; ++i) {
            const DialogWatch::Seen& seen = watch.seen[static_cast<std::size_t>(i)];
            EXPECT_EQ(seen.message, QStringLiteral(u"第 %1 次").arg(i + 1));
            EXPECT_EQ(seen.title, Title());
            EXPECT_TRUE(seen.visible);
            EXPECT_EQ(seen.dialogsUp, 1);
            EXPECT_FALSE(seen.modalWidget);
            EXPECT_TRUE(seen.buttonAnswered);
            EXPECT_TRUE(seen.panelInsideView);
        }
    }
}

// A page that is not in view shows nothing: each call returns at once, as dismissed.
TEST_F(PageDialogsTest, PageNotInViewIsAnsweredAtOnce) {
    struct Case {
        const char* why;
        std::function<PortalWebView*()> hide;  // the page out of view
        std::function<void()> restore;
    };
    const Case cases[] = {
        {"another tab in view", [this] { return other; }, [] {}},
        {"the window minimised",
         [this] {
             window->showMinimized();
             return view;
         },
         [this] { window->showNormal(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PortalWebView* page = c.hide();
        DialogWatch watch(window.get(), nullptr);
        EXPECT_EQ(AskInARow(page, "alert", 20), Repeated("undefined", 20));
        EXPECT_EQ(AskInARow(page, "confirm", 20), Repeated("false", 20));
        EXPECT_EQ(AskInARow(page, "prompt", 20), Repeated("null", 20));
        EXPECT_TRUE(watch.seen.empty()) << watch.seen.front().message.toStdString();
        c.restore();
    }
}

// What the person answers is what the page gets.
TEST_F(PageDialogsTest, AnswersReachThePage) {
    using Act = DialogWatch::Act;
    const auto click = [](QAbstractButton* (PageDialogOverlay::*button)() const) -> Act {
        return [button](PageDialogOverlay* dialog) {
            QTest::mouseClick((dialog->*button)(), Qt::LeftButton);
        };
    };
    const auto key = [](Qt::Key pressed) -> Act {
        return [pressed](PageDialogOverlay* dialog) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus && dialog->isAncestorOf(focus));
            QTest::keyClick(focus, pressed);
        };
    };
    // Types over the offered text, which the dialog has selected: Chinese as an input method
    // hands it over, then Latin keys.
    const auto typeAnd = [](const char* chinese, const char* keys, Act then) -> Act {
        return [chinese, keys, then](PageDialogOverlay* dialog) {
            QLineEdit* input = dialog->input();
            ASSERT_NE(input, nullptr);
            ASSERT_TRUE(input->hasFocus());
            EXPECT_EQ(input->selectedText(), QStringLiteral(u"默认"));
            QInputMethodEvent committed;
            committed.setCommitString(QString::fromUtf8(chinese));
            QApplication::sendEvent(input, &committed);
            QTest::keyClicks(input, QString::fromLatin1(keys));
            then(dialog);
        };
    };
    const auto tabThen = [](Act then) -> Act {
        return [then](PageDialogOverlay* dialog) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            then(dialog);
        };
    };
    struct Case {
        const char* what;
        const char* call;
        Act act;
        const char* answer;
    };
    const Case cases[] = {
        {"alert, 确定", "alert", click(&PageDialogOverlay::okButton), "undefined"},
        {"alert, Esc", "alert", key(Qt::Key_Escape), "undefined"},
        {"confirm, 确定", "confirm", click(&PageDialogOverlay::okButton), "true"},
        {"confirm, 取消", "confirm", click(&PageDialogOverlay::cancelButton), "false"},
        {"confirm, Enter", "confirm", key(Qt::Key_Return), "true"},
        {"confirm, Esc", "confirm", key(Qt::Key_Escape), "false"},
        {"confirm, Tab to 取消 and Enter", "confirm", tabThen(key(Qt::Key_Return)), "false"},
        {"prompt, typed and 确定", "prompt",
         typeAnd("新的文字", " ok", click(&PageDialogOverlay::okButton)), "新的文字 ok"},
        {"prompt, typed and Enter", "prompt", typeAnd("回车", "", key(Qt::Key_Return)), "回车"},
        {"prompt, as offered and Enter", "prompt", key(Qt::Key_Enter), "默认"},
        {"prompt, typed and 取消", "prompt",
         typeAnd("不要", "", click(&PageDialogOverlay::cancelButton)), "null"},
        {"prompt, Esc", "prompt", key(Qt::Key_Escape), "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is a document of its own: the rows never reach the limit.
        ASSERT_TRUE(Load(view, Url("/asking.htm")));
        DialogWatch watch(window.get(), nullptr, {c.act});
        EXPECT_EQ(AskInARow(view, c.call, 1), QStringList{QString::fromUtf8(c.answer)});
        ASSERT_EQ(watch.seen.size(), 1u);
        // The focus is back in the page.
        EXPECT_TRUE(
            WaitUntil([&] { return view->isAncestorOf(QApplication::focusWidget()); }, 5000));
        EXPECT_TRUE(window->findChildren<PageDialogOverlay*>().isEmpty());
    }
}

// The page's text is shown as text, whatever markup it holds, under the site that asks, and
// however long it is the dialog fits its view with everything in its place. With
// QUORIN_SHOT_DIR set, the window with each dialog up is saved there as a picture.
TEST_F(PageDialogsTest, TheMessageIsPlainTextUnderTheSitesName) {
    QString longText;
    for (int i = 1; i <= 60; ++i) longText += QStringLiteral(u"节目预告第%1条已更新。").arg(i);
    struct Case {
        const char* what;
        const char* call;
        QString message;  // as the page's script writes it
        std::function<void(const QString& shown)> check;
        const char* answer;
    };
    const Case cases[] = {
        {"markup", "confirm",
         QStringLiteral(u"<b>这不是粗体</b> <img src=/x.png> &amp;\\n第二行：节目预告已更新，"
                        u"请刷新页面后继续观看。"),
         [](const QString& shown) {
             EXPECT_EQ(shown, QStringLiteral(u"<b>这不是粗体</b> <img src=/x.png> &amp;\n第二行："
                                             u"节目预告已更新，请刷新页面后继续观看。"));
         },
         "true"},
        {"long", "prompt", longText,
         [&](const QString& shown) {
             EXPECT_TRUE(shown.startsWith(longText.left(100)));
             EXPECT_TRUE(shown.endsWith(u'…'));
             EXPECT_LE(shown.size(), kMostShownCharacters + 1);
         },
         "默认"},
    };
    const char* shotDir = std::getenv("QUORIN_SHOT_DIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load(view, Url("/asking.htm")));
        QString shown;
        DialogWatch watch(
            window.get(), nullptr, {[&](PageDialogOverlay* dialog) {
                shown = dialog->message();
                const QWidget* panel = dialog->panel();
                for (const QWidget* part :
                     panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    EXPECT_TRUE(panel->rect().contains(part->geometry()))
                        << part->objectName().toStdString();
                if (shotDir) {
                    QTest::qWait(300);  // for the picture only: all drawn
                    window->screen()
                        ->grabWindow(window->winId())
                        .save(QStringLiteral("%1/page_dialog_%2.png")
                                  .arg(QString::fromLocal8Bit(shotDir), QLatin1String(c.call)));
                }
                QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            }});
        EXPECT_EQ(AskInARow(view, c.call, 1, c.message), QStringList{QString::fromUtf8(c.answer)});
        ASSERT_EQ(watch.seen.size(), 1u);
        EXPECT_EQ(watch.seen[0].title, Title());
        EXPECT_TRUE(watch.seen[0].panelInsideView);
        c.check(shown);
    }
}

// A frame's dialog names the page's site only when the frame is of the page's origin; a frame
// of another origin, or of none (sandboxed), is named as an embedded page, so that an advert
// cannot ask for a password as the site. The stand-in is two origins: 127.0.0.1, the page's,
// and localhost.
TEST_F(PageDialogsTest, AFramesDialogIsNamedAsEmbeddedUnlessOfThePagesOrigin) {
    const QString embedded = QStringLiteral(u"此网页中嵌入的网页显示");
    const QString inlineFrame = QStringLiteral(
        "srcdoc=\"<script>setTimeout(function () { confirm('inline'); }, 0)</script>\"");
    struct Case {
        const char* what;
        QString frame;  // the frame's attributes
        QString title;
    };
    const Case cases[] = {
        {"a sandboxed frame's prompt",
         QStringLiteral("sandbox=\"allow-scripts allow-modals\" src=\"/asking.htm?ask=prompt\""),
         embedded},
        {"a sandboxed inline frame",
         QStringLiteral("sandbox=\"allow-scripts allow-modals\" ") + inlineFrame, embedded},
        {"a frame of another origin",
         QStringLiteral("src=\"http://localhost:%1/asking.htm?ask\"").arg(site.Port()), embedded},
        {"a frame of the page's origin", QStringLiteral("src=\"/asking.htm?ask\""), Title()},
        // Its origin is its page's.
        {"an inline frame", inlineFrame, Title()},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A page of its own for each case, so that none is an earlier one's from the cache.
        const QByteArray path = QByteArrayLiteral("/framed-") + QByteArray::number(++number) +
                                QByteArrayLiteral(".htm");
        site.SetBody(path.toStdString(),
                     (QStringLiteral("<!doctype html><body data-marker=\"framed\"><iframe ") +
                      c.frame + QStringLiteral("></iframe>"))
                         .toStdString(),
                     "text/html");
        DialogWatch watch(window.get(), nullptr);
        ASSERT_TRUE(Load(view, Url(path.constData())));
        ASSERT_TRUE(WaitUntil([&] { return !watch.seen.empty(); }, 20000));
        EXPECT_EQ(watch.seen[0].title, c.title);
        EXPECT_TRUE(watch.seen[0].visible);
    }
}

// Only another document lets a page that asked too often ask again: a load that leaves the
// document as it was (a move the portal refuses, an answer of 204) does not, nor a move within
// the document.
TEST_F(PageDialogsTest, OnlyAnotherDocumentLetsThePageAskAgain) {
    site.SetFault("/empty.htm", site::Fault::NoContent);
    const int shown = static_cast<int>(PageDialogGate::kMostInARow);
    const QStringList refused = Repeated("true", shown) + Repeated("false", 5);
    // Runs `start` and waits for the load it starts to end.
    const auto loadEnds = [this](const std::function<void()>& start) {
        QSignalSpy finished(view, &QWebEngineView::loadFinished);
        start();
        ASSERT_TRUE(WaitUntil([&] { return !finished.isEmpty(); }, 20000));
    };
    struct Case {
        const char* how;
        std::function<void()> navigate;
        bool asksAgain;  // and the page is another document
    };
    const Case cases[] = {
        {"the portal loads it again", [this] { ASSERT_TRUE(Load(view, Url("/asking.htm"))); },
         true},
        {"the page reloads itself",
         [&] { loadEnds([this] { Eval(view, Js("location.reload()")); }); }, true},
        {"the page goes to another address",
         [&] { loadEnds([this] { Eval(view, Js("location.href = '/asking.htm?again'")); }); },
         true},
        // A load that brings no document.
        {"the page tries to go to another site, which the portal refuses",
         [&] { loadEnds([this] { Eval(view, Js("location.href = 'http://elsewhere.test/'")); }); },
         false},
        {"the page goes to an address that answers 204",
         [&] { loadEnds([this] { Eval(view, Js("location.href = '/empty.htm'")); }); }, false},
        {"the portal loads an address that answers 204",
         [&] { loadEnds([this] { view->load(Url("/empty.htm")); }); }, false},
        // Within the same document: not another page.
        {"the page changes its address's fragment",
         [this] {
             Eval(view, Js("location.hash = '#elsewhere'"));
             ASSERT_TRUE(WaitUntil([&] { return view->url().fragment() == u"elsewhere"; }, 5000));
         },
         false},
        {"the page pushes a history entry",
         [this] {
             Eval(view, Js("history.pushState({}, '', '/pushed.htm')"));
             ASSERT_TRUE(WaitUntil([&] { return view->url().path() == u"/pushed.htm"; }, 5000));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(Load(view, Url("/asking.htm")));
        {
            DialogWatch watch(window.get(), nullptr);
            ASSERT_EQ(AskInARow(view, "confirm", shown + 5), refused);
        }
        // Marks the document, to tell afterwards whether it is still there.
        Eval(view, Js("window.kept = true"));
        c.navigate();
        EXPECT_EQ(Eval(view, Js("window.kept === true")).toBool(), !c.asksAgain);
        DialogWatch watch(window.get(), nullptr);
        EXPECT_EQ(AskInARow(view, "confirm", 2),
                  c.asksAgain ? Repeated("true", 2) : Repeated("false", 2));
        EXPECT_EQ(watch.seen.size(), c.asksAgain ? 2u : 0u);
    }
}

// However the portal's side of a dialog ends, the wait for it ends with it, as dismissed, and
// the program carries on (and can end).
TEST_F(PageDialogsTest, ADialogUpEndsWithItsViewItsWindowAndTheProgram) {
    struct Case {
        const char* what;
        std::function<void()> end;  // run while the dialog is up
        bool pageAnswered;          // the page is there to take the answer
        bool inExec;                // the dialog is asked while the program's main loop runs
    };
    const Case cases[] = {
        {"the window closes", [this] { window->close(); }, true, false},
        {"the program quits", [] { QCoreApplication::exit(0); }, true, true},
        {"the view is deleted",
         [this] {
             delete view;
             view = nullptr;
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!window->isVisible()) {
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        }
        ASSERT_TRUE(Load(view, Url("/other.htm")));
        const int loops = QThread::currentThread()->loopLevel();
        std::optional<int> loopsWhileUp;
        QPointer<PageDialogOverlay> up;
        DialogWatch watch(window.get(), nullptr, {[&](PageDialogOverlay* dialog) {
                              loopsWhileUp = QThread::currentThread()->loopLevel();
                              up = dialog;
                              c.end();
                          }});
        // The page is loaded and asks from the event loop, whichever runs.
        const auto ask = [this] {
            view->load(Url("/asking.htm"));
            QObject::connect(view, &QWebEngineView::loadFinished, view, [this] {
                view->page()->runJavaScript(Js("askInARow('confirm', 1, null)"));
            });
        };
        if (c.inExec) {
            // The program's main loop: it must return, the dialog's wait inside it ended.
            QTimer::singleShot(0, view, ask);
            QTimer backstop;
            backstop.setSingleShot(true);
            QObject::connect(&backstop, &QTimer::timeout, [] {
                ADD_FAILURE() << "the program did not end";
                QCoreApplication::exit(1);
            });
            backstop.start(30000);
            EXPECT_EQ(QApplication::exec(), 0);
        } else {
            // The test's own code runs on once the dialog's wait is over.
            ask();
            EXPECT_TRUE(WaitUntil([&] { return loopsWhileUp.has_value(); }, 20000));
        }
        ASSERT_TRUE(loopsWhileUp.has_value());
        EXPECT_GT(*loopsWhileUp, loops);
        EXPECT_EQ(QThread::currentThread()->loopLevel(), loops);
        EXPECT_TRUE(WaitUntil([&] { return up.isNull(); }, 5000));
        if (c.pageAnswered) {
            EXPECT_TRUE(WaitUntil([&] { return Eval(view, Js("window.done")).toBool(); }, 10000));
            EXPECT_EQ(Eval(view, Js("window.answers")).toStringList(),
                      QStringList{QStringLiteral("false")});
        }
        if (view) {
            QObject::disconnect(view, &QWebEngineView::loadFinished, view, nullptr);
        } else {
            view = MakeView(tabs->page(0));
            view->setGeometry(1, 0, 696, 420);
        }
    }
}

// The leave question (a page's beforeunload handler, asked once a person has used the page) is
// a dialog like the others: the person stays or leaves. A page not in view never holds up a
// load: it is left without a question.
TEST_F(PageDialogsTest, TheLeaveQuestionKeepsOrLeavesThePage) {
    struct Case {
        const char* what;
        bool inView;
        DialogWatch::Act act;  // null: no dialog is expected
        bool leaves;
    };
    const Case cases[] = {
        {"stay", true,
         [](PageDialogOverlay* dialog) {
             QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
         },
         false},
        {"leave", true,
         [](PageDialogOverlay* dialog) {
             EXPECT_EQ(dialog->okButton()->text(), QStringLiteral(u"离开"));
             QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
         },
         true},
        {"not in view", false, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PortalWebView* target = c.inView ? view : other;
        const int tab = c.inView ? 0 : 1;
        {
            // The page before, if it asks, is left.
            DialogWatch leave(window.get(), nullptr);
            ASSERT_TRUE(Load(target, Url("/leaving.htm")));
        }
        tabs->tabBar()->setCurrentIndex(tab);
        ASSERT_TRUE(WaitUntil([&] { return target->isVisible(); }, 5000));
        ASSERT_TRUE(ClickPage(target));
        tabs->tabBar()->setCurrentIndex(0);
        ASSERT_EQ(target->isVisible(), c.inView);

        DialogWatch watch(
            window.get(), nullptr,
            c.act ? std::vector<DialogWatch::Act>{c.act} : std::vector<DialogWatch::Act>{});
        QSignalSpy finished(target, &QWebEngineView::loadFinished);
        target->load(Url("/other.htm"));
        if (c.leaves) {
            ASSERT_TRUE(WaitUntil([&] { return !finished.isEmpty(); }, 20000));
            EXPECT_EQ(Eval(target, Js("document.body.dataset.marker")).toString(),
                      QStringLiteral("other"));
        } else {
            ASSERT_TRUE(WaitUntil([&] { return !watch.seen.empty(); }, 20000));
            QTest::qWait(1000);  // a load that went on has replaced the page by now
            EXPECT_EQ(Eval(target, Js("document.body.dataset.marker")).toString(),
                      QStringLiteral("leaving"));
        }
        ASSERT_EQ(watch.seen.size(), c.act ? 1u : 0u);
        if (c.act) {
            EXPECT_EQ(watch.seen[0].message,
                      QStringLiteral(u"确定要离开此网页吗？您所做的更改可能不会保存。"));
            EXPECT_EQ(watch.seen[0].title, Title());
        }
    }
}

}  // namespace
}  // namespace quorin
