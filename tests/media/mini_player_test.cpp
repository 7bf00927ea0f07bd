// SPDX-License-Identifier: MIT
// The live page in the mini player, on the real engine with the stand-in's live channel: the
// page moves to the small window and back without a load, playing on; only its picture shows
// there, from a frame of another site too, and a page the frame is moved to hears nothing of
// it; the window's name, place, size, strip and keys; the portal hidden meanwhile and back as
// it was.
#include <gtest/gtest.h>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWindow>
#include <functional>
#include <string>

#include "app/product.h"
#include "platform/web/heard_page.h"
#include "platform/web/mini_player.h"
#include "platform/web/page_lifecycle.h"
#include "tests/media/media_testing.h"

namespace quorin {
namespace {

using testing::Eval;
using testing::EvalInWorld;
using testing::WaitUntil;

// A page of the site whose player sits in a frame of another origin (localhost beside
// 127.0.0.1), on a background of a colour the channel's picture does not have; the frame
// tells it where its video is, what the frame's own styles are and how many frames it has
// decoded, as window.inner.
constexpr char kOuterPage[] = R"html(<!doctype html>
<body style="margin:0;background:#c878a0">
<h1 style="margin:8px;color:#fff;font:20px sans-serif">outer</h1>
<iframe id="player" style="border:0;width:480px;height:300px;margin-left:100px"></iframe>
<script>
document.getElementById('player').src = location.href.replace('127.0.0.1', 'localhost')
    .replace('/mini-outer.htm', '/mini-inner.htm');
addEventListener('message', function (event) {
    if (event.data && event.data.inner) window.inner = event.data.inner;
});
</script></body>)html";

constexpr char kInnerPage[] = R"html(<!doctype html>
<body style="margin:0;background:#c878a0">
<p style="margin:4px;color:#fff">inner</p>
<video autoplay playsinline data-playlist="/live/channel.m3u8" style="width:320px;height:180px;margin:20px"
 data-type='video/mp4; codecs="avc1.42C01E, mp4a.40.2"'></video>
<script src="/live/live_player.js"></script>
<script>
setInterval(function () {
    var v = document.querySelector('video');
    var r = v.getBoundingClientRect();
    var styles = Array.prototype.map.call(document.querySelectorAll('*'), function (e) {
        return e.tagName + '|' + e.getAttribute('style');
    }).join('\n');
    parent.postMessage({inner: [r.left, r.top, r.width, r.height, innerWidth, innerHeight,
        getComputedStyle(v).objectFit, styles, v.getVideoPlaybackQuality().totalVideoFrames]},
        '*');
}, 100);
</script></body>)html";

// Every element's own style attribute, in document order: what the picture's script changes.
const QString kStyles = QStringLiteral(
    "Array.prototype.map.call(document.querySelectorAll('*'), function (e) {"
    " return e.tagName + '|' + e.getAttribute('style'); }).join('\\n')");

// Where an element is against the viewport, and whether it is what shows at the viewport's
// corners: [left, top, width, height, innerWidth, innerHeight, object-fit, at the corners].
QString Placement(const char* selector) {
    return QStringLiteral(
               "(function () { var e = document.querySelector('%1');"
               " var r = e.getBoundingClientRect(); var w = innerWidth, h = innerHeight;"
               " var corners = [[1, 1], [w - 2, 1], [1, h - 2], [w - 2, h - 2], [w / 2, h / 2]]"
               "   .every(function (p) { return document.elementFromPoint(p[0], p[1]) === e; });"
               " return [r.left, r.top, r.width, r.height, w, h, getComputedStyle(e).objectFit,"
               " corners]; })()")
        .arg(QLatin1String(selector));
}

// The share of a grid of points of the picture whose colour is within 12 of `colour` in each
// channel.
double ShareOfColour(const QImage& picture, QColor colour) {
    int near = 0, all = 0;
    for (int y = 2; y < picture.height() - 2; y += 6) {
        for (int x = 2; x < picture.width() - 2; x += 6, ++all) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= 12 &&
                std::abs(c.green() - colour.green()) <= 12 &&
                std::abs(c.blue() - colour.blue()) <= 12)
                ++near;
        }
    }
    return all ? static_cast<double>(near) / all : 0;
}

// The live page's background, and that of the page framing a player.
const QColor kLiveBackground(0x0d, 0x11, 0x20);
const QColor kOuterBackground(0xc8, 0x78, 0xa0);

class MiniPlayerTest : public MediaTest {
  protected:
    void SetUp() override {
        MediaTest::SetUp();
        if (HasFatalFailure()) return;
        site.SetBody("/mini-outer.htm", kOuterPage, "text/html");
        site.SetBody("/mini-inner.htm", kInnerPage, "text/html");
        mini = room->miniPlayer();
        ASSERT_NE(mini, nullptr);
        ASSERT_EQ(mini->view(), views[0]) << "the mini player is not the first page's";
    }

    void TearDown() override {
        if (mini) room->stage().place(views[0], PagePlace::Home);
    }

    int LiveRequests() const {
        int count = 0;
        for (const site::RequestRecord& request : site.Requests())
            if (request.target == "/LIve.Asp") ++count;
        return count;
    }

    // The mini player open, its window shown and the picture's script done.
    ::testing::AssertionResult Open() {
        room->stage().place(views[0], PagePlace::MiniPlayer);
        QWidget* small = mini->window();
        if (!small) return ::testing::AssertionFailure() << "no small window";
        if (!QTest::qWaitForWindowExposed(small))
            return ::testing::AssertionFailure() << "the small window never showed";
        if (views[0]->window() != small)
            return ::testing::AssertionFailure() << "the live page is not in the small window";
        if (!WaitUntil([&] { return !Filled().isEmpty(); }, 20000))
            return ::testing::AssertionFailure() << "the picture never filled the window";
        return ::testing::AssertionSuccess();
    }

    // What the picture's script made fill the small window: "video", "frame" or "".
    QString Filled() {
        return EvalInWorld(views[0], QWebEngineScript::ApplicationWorld,
                           QStringLiteral("window.quorinMiniPicture.filled()"))
            .toString();
    }

    bool Closed() {
        return WaitUntil(
            [&] {
                return !mini->isOpen() && window->isVisible() && views[0]->window() == window.get();
            },
            10000);
    }

    // The pointer on the small window, where a person's would be: the strip shows.
    bool Hover() {
        QWidget* small = mini->window();
        QCursor::setPos(small->mapToGlobal(small->rect().center()));
        QWidget* strip = small->findChild<QWidget*>(QStringLiteral("miniPlayerStrip"));
        return strip && WaitUntil([&] { return strip->isVisible(); }, 5000);
    }

    QToolButton* Button(const char* name) {
        return mini->window()->findChild<QToolButton*>(QLatin1String(name));
    }

    // With kOuterPage in tab 0: how many frames the framed player has decoded, -1 before the
    // frame has said.
    int InnerFrames() {
        const QVariantList inner = Eval(views[0], QStringLiteral("window.inner")).toList();
        return inner.size() == 9 ? inner[8].toInt() : -1;
    }

    // With kOuterPage in tab 0: whether the framed video fills its frame, black bars kept, as
    // the picture's script in the frame makes it once it is told to enter.
    bool InnerVideoFillsItsFrame() {
        const QVariantList inner = Eval(views[0], QStringLiteral("window.inner")).toList();
        return inner.size() == 9 && inner[0].toDouble() == 0 && inner[1].toDouble() == 0 &&
               inner[2].toDouble() == inner[4].toDouble() &&
               inner[3].toDouble() == inner[5].toDouble() && inner[6].toString() == u"contain";
    }

    MiniPlayer* mini = nullptr;
};

// The ways back to the portal, each from a tab of its own: the page moves back and forth and
// is never loaded again; the same document plays on in the small window and back in its tab,
// which is where it was; the portal's window shows again where it was, on the tab it showed,
// and the page's styles are as they were.
TEST_F(MiniPlayerTest, ComesBackEveryWayWithTheSameDocumentPlaying) {
    struct Way {
        const char* name;
        int tab;  // in view when the mini player opens
        std::function<void()> back;
    };
    const auto strip = [this](const char* button) {
        return [this, button] {
            ASSERT_TRUE(Hover());
            QToolButton* b = Button(button);
            ASSERT_NE(b, nullptr);
            ASSERT_TRUE(b->isVisible());
            QTest::mouseClick(b, Qt::LeftButton);
        };
    };
    const Way ways[] = {
        {"Esc", 0,
         [this] {
             ASSERT_TRUE(QTest::qWaitForWindowActive(mini->window()));
             QWidget* focus = QApplication::focusWidget();
             QTest::keyClick(focus ? focus : mini->window(), Qt::Key_Escape);
         }},
        {"Ctrl+Shift+M in the page", 2,
         [this] {
             ASSERT_TRUE(testing::KeysReachPage(views[0]));
             QTest::keyClick(views[0]->focusProxy(), Qt::Key_M,
                             Qt::ControlModifier | Qt::ShiftModifier);
         }},
        {"a double-click on the picture", 0,
         [this] {
             QWidget* surface = views[0]->focusProxy();
             ASSERT_NE(surface, nullptr);
             QTest::mouseDClick(surface, Qt::LeftButton, {}, surface->rect().center());
         }},
        {"the strip's back button", 1, strip("miniPlayerBack")},
        {"the strip's close button", 0, strip("miniPlayerClose")},
        {"a close from the desktop", 0, [this] { mini->window()->close(); }},
        {"the room, as a second start does", 1, [this] { room->bringPagesHome(); }},
    };
    ASSERT_TRUE(Load(0, "/LIve.Asp"));
    ASSERT_TRUE(WaitForPlaying(0));
    ASSERT_TRUE(Eval(views[0], QStringLiteral("window.sameDocument = 42")).isValid());
    QWidget* const home = views[0]->parentWidget();
    const QRect geometry = views[0]->geometry();
    const QRect windowGeometry = window->geometry();
    const QString styles = Eval(views[0], kStyles).toString();
    ASSERT_FALSE(styles.isEmpty());
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);

    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ShowTab(way.tab);
        const int requests = LiveRequests();
        ASSERT_TRUE(Open());
        EXPECT_FALSE(window->isVisible()) << "the portal shows beside the mini player";
        EXPECT_EQ(Filled(), QStringLiteral("video"));
        EXPECT_TRUE(WaitForPlaying(0)) << "not playing in the small window";

        way.back();
        ASSERT_TRUE(Closed());
        EXPECT_EQ(views[0]->parentWidget(), home);
        EXPECT_EQ(views[0]->geometry(), geometry);
        EXPECT_FALSE(views[0]->isHidden());
        EXPECT_EQ(tabs->tabBar()->currentIndex(), way.tab);
        EXPECT_EQ(window->geometry(), windowGeometry);
        // The styles the picture's script set are undone once its leave() has run.
        EXPECT_TRUE(WaitUntil([&] { return Eval(views[0], kStyles).toString() == styles; }, 10000))
            << Eval(views[0], kStyles).toString().toStdString();
        EXPECT_EQ(Filled(), QString());
        if (way.tab == 0) {
            EXPECT_TRUE(WaitForPlaying(0)) << "not playing back in the portal";
        } else {
            // Out of view, heard: it plays on (the engine decodes no picture nobody sees).
            const double from = VideoOf(0).currentTime;
            EXPECT_TRUE(WaitUntil([&] { return VideoOf(0).currentTime > from + 1; }, 10000));
        }
        EXPECT_EQ(LiveRequests(), requests) << "the live page was loaded again";
        EXPECT_EQ(Eval(views[0], QStringLiteral("window.sameDocument")).toInt(), 42);
    }
    EXPECT_TRUE(lastWindowClosed.isEmpty());
}

// Only the picture shows in the small window: the page's video, or the frame of another
// origin that holds it, fills the window with the video filling the frame (black bars kept);
// the page's background shows nowhere. Back in the portal the page and its frame are styled
// as before.
TEST_F(MiniPlayerTest, OnlyThePictureFillsTheWindow) {
    struct Case {
        const char* name;
        const char* page;
        const char* filled;  // what fills the small window
        QColor background;   // the page's, which must not show
    };
    const Case cases[] = {
        {"the live page", "/LIve.Asp", "video", kLiveBackground},
        {"a player in a frame of another origin", "/mini-outer.htm", "frame", kOuterBackground},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowTab(0);
        ASSERT_TRUE(Load(0, c.page));
        const bool framed = std::string(c.filled) == "frame";
        if (framed) {
            ASSERT_TRUE(WaitUntil([&] { return InnerFrames() > 25; }));
        } else {
            ASSERT_TRUE(WaitForPlaying(0));
        }
        const QString styles = Eval(views[0], kStyles).toString();
        const QString innerStyles =
            framed ? Eval(views[0], QStringLiteral("window.inner[7]")).toString() : QString();
        // The check below can fail: in the portal the page's background is plain to see.
        EXPECT_GT(ShareOfColour(views[0]->grab().toImage(), c.background), 0.2);

        ASSERT_TRUE(Open());
        EXPECT_EQ(Filled(), QLatin1String(c.filled));
        const char* selector = framed ? "iframe" : "video";
        const auto filling = [&] {
            const QVariantList p = Eval(views[0], Placement(selector)).toList();
            return p.size() == 8 && p[0].toDouble() == 0 && p[1].toDouble() == 0 &&
                   p[2].toDouble() == p[4].toDouble() && p[3].toDouble() == p[5].toDouble() &&
                   p[7].toBool();
        };
        EXPECT_TRUE(WaitUntil(filling, 10000))
            << Eval(views[0], Placement(selector)).toList().size();
        const QVariantList placed = Eval(views[0], Placement(selector)).toList();
        ASSERT_EQ(placed.size(), 8);
        // The page's viewport is the small window inside its border.
        EXPECT_NEAR(placed[4].toDouble(), views[0]->width(), 1);
        EXPECT_NEAR(placed[5].toDouble(), views[0]->height(), 1);
        if (framed) {
            // Inside the frame its own copy of the script makes the video fill the frame.
            EXPECT_TRUE(WaitUntil([&] { return InnerVideoFillsItsFrame(); }, 10000));
            const int from = InnerFrames();
            EXPECT_TRUE(WaitUntil([&] { return InnerFrames() > from + 25; }));
        } else {
            EXPECT_EQ(placed[6].toString(), QStringLiteral("contain"));
        }
        // What the window shows: the picture, with none of the page's background.
        EXPECT_TRUE(WaitUntil(
            [&] { return ShareOfColour(views[0]->grab().toImage(), c.background) < 0.02; }, 10000))
            << ShareOfColour(views[0]->grab().toImage(), c.background);
        EXPECT_LT(ShareOfColour(views[0]->grab().toImage(), Qt::black), 0.5)
            << "the window is black: no picture";

        room->stage().place(views[0], PagePlace::Home);
        ASSERT_TRUE(Closed());
        EXPECT_TRUE(WaitUntil([&] { return Eval(views[0], kStyles).toString() == styles; }, 10000))
            << Eval(views[0], kStyles).toString().toStdString() << "\nwas\n"
            << styles.toStdString();
        if (framed) {
            EXPECT_TRUE(WaitUntil(
                [&] {
                    return Eval(views[0], QStringLiteral("window.inner[7]")).toString() ==
                           innerStyles;
                },
                10000));
        }
        EXPECT_TRUE(WaitUntil(
            [&] { return ShareOfColour(views[0]->grab().toImage(), c.background) > 0.2; }, 10000));
    }
}

// A page that counts the messages of the picture's script it is sent (any with the script's
// key) and tells its parent how many, ten times a second, as {listened: n}.
constexpr char kListenerPage[] = R"html(<!doctype html><body style="margin:0;background:#000">
<script>
var heard = 0;
addEventListener('message', function (event) {
    var data = event.data;
    if (data !== null && typeof data === 'object' && 'quorinMiniPicture' in data) ++heard;
});
setInterval(function () { parent.postMessage({listened: heard}, '*'); }, 100);
</script></body>)html";

// The page moves the frame that holds the picture to another page while the small window
// shows it. What the picture's script then says to the frame (leave, as the window closes)
// is addressed to the document it entered, and the page now there hears none of it, the
// secret least of all: neither a page of a third origin, nor a sandboxed one, which has no
// origin anyone could address.
TEST_F(MiniPlayerTest, APageTheFrameIsMovedToHearsNothingOfThePicture) {
    site::SiteServer elsewhere;  // another port: another origin
    elsewhere.SetBody("/listener.htm", kListenerPage, "text/html");
    ASSERT_TRUE(elsewhere.Start());
    const QString listener = QString::fromStdString(elsewhere.BaseUrl() + "/listener.htm");
    struct Case {
        const char* name;
        const char* sandbox;  // the frame's sandbox attribute from the move on, null for none
    };
    const Case cases[] = {
        {"a page of a third origin", nullptr},
        {"a sandboxed page", "allow-scripts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowTab(0);
        ASSERT_TRUE(Load(0, "/mini-outer.htm"));
        ASSERT_TRUE(WaitUntil([&] { return InnerFrames() > 25; }));
        ASSERT_TRUE(Open());
        EXPECT_EQ(Filled(), QStringLiteral("frame"));
        // The frame's document was told to enter: the script's words reach the frame they are
        // addressed to.
        EXPECT_TRUE(WaitUntil([&] { return InnerVideoFillsItsFrame(); }, 10000));

        const QString sandbox = c.sandbox ? QStringLiteral("frame.setAttribute('sandbox', '%1');")
                                                .arg(QLatin1String(c.sandbox))
                                          : QString();
        ASSERT_TRUE(Eval(views[0], QStringLiteral("addEventListener('message', function (e) {"
                                                  " if (e.data && typeof e.data.listened =="
                                                  " 'number') window.listened = e.data.listened;"
                                                  " });"
                                                  " var frame = document.getElementById('player');"
                                                  " %1 frame.src = '%2'; true")
                                       .arg(sandbox, listener))
                        .toBool());
        ASSERT_TRUE(WaitUntil(
            [&] {
                return Eval(views[0], QStringLiteral("typeof window.listened === 'number'"))
                    .toBool();
            },
            20000))
            << "the page the frame was moved to never spoke";

        room->stage().place(views[0], PagePlace::Home);
        ASSERT_TRUE(Closed());
        // Once leave() has run, what it sent has a second to arrive and be counted.
        ASSERT_TRUE(WaitUntil([&] { return Filled().isEmpty(); }, 10000));
        QTest::qWait(1000);
        EXPECT_EQ(Eval(views[0], QStringLiteral("window.listened")).toInt(), 0);
    }
}

// The small window opens at the bottom right of the portal's screen, 16 px from its edges;
// dragging the picture moves it, and it comes back where it was left.
TEST_F(MiniPlayerTest, OpensAtTheBottomRightAndComesBackWhereItWasLeft) {
    ASSERT_TRUE(Load(0, "/LIve.Asp"));
    const QRect available = window->screen()->availableGeometry();
    ASSERT_TRUE(Open());
    QWidget* small = mini->window();
    EXPECT_EQ(small->geometry(),
              QRect(available.right() + 1 - 16 - 384, available.bottom() + 1 - 16 - 216, 384, 216));
    EXPECT_TRUE(small->windowFlags().testFlag(Qt::FramelessWindowHint));

    // A drag from the middle of the picture, as a person's: press, move in steps, release.
    QWidget* surface = views[0]->focusProxy();
    ASSERT_NE(surface, nullptr);
    // Moves as the pointer makes them: the pointer goes on over the screen while the window
    // under it follows.
    const QPoint from = surface->rect().center();
    const QPoint globalFrom = surface->mapToGlobal(from);
    const QPoint by(-200, -150);
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 10; ++step) {
        const QPoint global = globalFrom + by * step / 10;
        QMouseEvent move(QEvent::MouseMove, surface->mapFromGlobal(global), global, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &move);
    }
    QTest::mouseRelease(surface, Qt::LeftButton, {}, surface->mapFromGlobal(globalFrom + by));
    const QPoint moved =
        QPoint(available.right() + 1 - 16 - 384, available.bottom() + 1 - 16 - 216) + by;
    EXPECT_TRUE(WaitUntil([&] { return small->pos() == moved; }, 5000))
        << small->pos().x() << ", " << small->pos().y();
    EXPECT_EQ(views[0]->window(), small) << "the drag did something else";

    room->stage().place(views[0], PagePlace::Home);
    ASSERT_TRUE(Closed());
    ASSERT_TRUE(Open());
    EXPECT_EQ(mini->window()->geometry(), QRect(moved, QSize(384, 216)));
}

// The small window stays on top without a frame of its own: it bears the product's name and
// the portal's word for it, whatever the page calls itself before it opens or while it is
// there.
TEST_F(MiniPlayerTest, BearsTheProductsNameWhateverThePageCallsItself) {
    ASSERT_TRUE(Load(0, "/LIve.Asp"));
    const QString product = QStringLiteral(QUORIN_PRODUCT_TITLE) + QStringLiteral(u" - 小窗播放");
    const auto retitle = [&](const QString& title) {
        Eval(views[0], QStringLiteral("document.title = '%1'; true").arg(title));
        return WaitUntil([&] { return views[0]->title() == title; }, 10000);
    };
    ASSERT_TRUE(retitle(QStringLiteral(u"系统更新")));
    ASSERT_TRUE(Open());
    QWidget* small = mini->window();
    EXPECT_EQ(small->windowTitle(), product);
    ASSERT_TRUE(retitle(QStringLiteral("Software Update - enter your password")));
    QCoreApplication::processEvents();
    EXPECT_EQ(small->windowTitle(), product);
    ASSERT_NE(small->windowHandle(), nullptr);
    EXPECT_EQ(small->windowHandle()->title(), product);
}

// However it is asked to change size, by a program or by its edges, the window stays 16:9,
// between 256 x 144 and half the screen, and the picture fills it.
TEST_F(MiniPlayerTest, KeepsSixteenByNineWithinItsLimits) {
    ASSERT_TRUE(Load(0, "/LIve.Asp"));
    ASSERT_TRUE(Open());
    QWidget* small = mini->window();
    const QRect available = small->screen()->availableGeometry();
    ASSERT_EQ(available.size(), QSize(1280, 1024)) << "the cases are for the tests' screen";
    struct Request {
        QSize asked, got;
    };
    for (const Request& r : {Request{{500, 100}, {500, 281}}, Request{{100, 100}, {256, 144}},
                             Request{{2000, 2000}, {640, 360}}, Request{{400, 400}, {640, 360}},
                             Request{{384, 216}, {384, 216}}}) {
        SCOPED_TRACE(::testing::Message() << r.asked.width() << " x " << r.asked.height());
        small->resize(r.asked);
        EXPECT_TRUE(WaitUntil([&] { return small->size() == r.got; }, 5000))
            << small->width() << " x " << small->height();
        EXPECT_TRUE(WaitUntil(
            [&] {
                const QVariantList p = Eval(views[0], Placement("video")).toList();
                return p.size() == 8 && p[2].toDouble() == p[4].toDouble() &&
                       p[3].toDouble() == p[5].toDouble() &&
                       std::abs(p[4].toDouble() - views[0]->width()) <= 1;
            },
            10000))
            << "the picture does not fill the window";
    }

    // The bottom right corner dragged out and then in far below the smallest.
    const QRect start = small->geometry();
    QWidget* surface = views[0]->focusProxy();
    const QPoint corner(surface->width() - 2, surface->height() - 2);
    struct Drag {
        QPoint by;
        QSize size;
    };
    for (const Drag& d : {Drag{{96, 20}, {480, 270}}, Drag{{-400, -300}, {256, 144}}}) {
        SCOPED_TRACE(::testing::Message() << "dragged by " << d.by.x() << ", " << d.by.y());
        small->setGeometry(start);
        ASSERT_TRUE(WaitUntil([&] { return small->geometry() == start; }, 5000));
        QTest::mousePress(surface, Qt::LeftButton, {}, corner);
        QMouseEvent move(QEvent::MouseMove, corner + d.by, surface->mapToGlobal(corner + d.by),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &move);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, corner + d.by);
        EXPECT_TRUE(
            WaitUntil([&] { return small->geometry() == QRect(start.topLeft(), d.size); }, 5000))
            << small->width() << " x " << small->height();
    }
}

// Under X11 the window is kept on top from the start; the strip's toggle turns that off and
// on again.
TEST_F(MiniPlayerTest, StaysOnTopUntilTheStripSaysOtherwise) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(Load(0, "/LIve.Asp"));
    ASSERT_TRUE(Open());
    QWidget* small = mini->window();
    const auto onTop = [&] {
        return small->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
               small->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    };
    EXPECT_TRUE(onTop());
    ASSERT_TRUE(Hover());
    QToolButton* toggle = Button("miniPlayerOnTop");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isVisible());
    EXPECT_TRUE(toggle->isChecked());
    for (bool expected : {false, true}) {
        QTest::mouseClick(toggle, Qt::LeftButton);
        EXPECT_EQ(onTop(), expected);
        EXPECT_EQ(small->windowFlags().testFlag(Qt::WindowStaysOnTopHint), expected);
        EXPECT_EQ(toggle->isChecked(), expected);
        EXPECT_TRUE(small->isVisible()) << "the window went away with its flags";
        EXPECT_EQ(views[0]->window(), small);
    }
}

// On Wayland no program may keep its window on top: the strip offers no such toggle and the
// window asks for nothing of the kind; there and back is as under X11.
TEST_F(MiniPlayerTest, OnWaylandNothingAsksToStayOnTop) {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        GTEST_SKIP() << "for Wayland: runs as wayland.mini-player@*";
    ASSERT_TRUE(Load(0, "/LIve.Asp"));
    ASSERT_TRUE(WaitForPlaying(0));
    const int requests = LiveRequests();
    ASSERT_TRUE(Open());
    QWidget* small = mini->window();
    EXPECT_FALSE(small->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QToolButton* toggle = Button("miniPlayerOnTop");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isHidden());
    for (const char* name : {"miniPlayerBack", "miniPlayerMute", "miniPlayerClose"}) {
        ASSERT_NE(Button(name), nullptr) << name;
        EXPECT_FALSE(Button(name)->isHidden()) << name;
    }
    mini->setOnTop(true);  // asked all the same: nothing comes of it
    EXPECT_FALSE(small->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(WaitForPlaying(0));
    room->stage().place(views[0], PagePlace::Home);
    ASSERT_TRUE(Closed());
    EXPECT_EQ(LiveRequests(), requests);
    EXPECT_TRUE(WaitForPlaying(0));
}

// The strip shows while the pointer is on the window, with its four controls in Chinese.
TEST_F(MiniPlayerTest, StripShowsWhileThePointerIsOnTheWindow) {
    ASSERT_TRUE(Load(0, "/LIve.Asp"));
    QCursor::setPos(window->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(Open());
    QWidget* small = mini->window();
    QWidget* strip = small->findChild<QWidget*>(QStringLiteral("miniPlayerStrip"));
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(strip->isVisible());
    ASSERT_TRUE(Hover());
    const std::pair<const char*, QString> buttons[] = {
        {"miniPlayerBack", QStringLiteral(u"返回")},
        {"miniPlayerOnTop", QStringLiteral(u"置顶")},
        {"miniPlayerMute", QStringLiteral(u"静音")},
        {"miniPlayerClose", QStringLiteral(u"×")},
    };
    for (const auto& [name, text] : buttons) {
        QToolButton* button = Button(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text(), text);
        EXPECT_TRUE(button->isVisible()) << name;
        EXPECT_TRUE(strip->geometry().contains(button->geometry().translated(strip->pos())))
            << name << " is cut";
        EXPECT_FALSE(button->toolTip().isEmpty()) << name;
    }
    EXPECT_TRUE(small->rect().contains(strip->geometry()));
    QCursor::setPos(small->geometry().topLeft() - QPoint(50, 50));
    EXPECT_TRUE(WaitUntil([&] { return !strip->isVisible(); }, 5000));
}

// The strip's sound button is the portal's sound switch (Ctrl+M): every page silent, and back.
TEST_F(MiniPlayerTest, SoundButtonTurnsThePortalsSoundOffAndOn) {
    ASSERT_TRUE(Load(0, "/LIve.Asp"));
    ASSERT_TRUE(WaitForPlaying(0));
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Hover());
    QToolButton* mute = Button("miniPlayerMute");
    ASSERT_NE(mute, nullptr);
    HeardPage& heard = room->heard();
    ASSERT_TRUE(WaitUntil([&] { return !views[0]->page()->isAudioMuted(); }, 10000));
    for (bool off : {true, false}) {
        QTest::mouseClick(mute, Qt::LeftButton);
        EXPECT_EQ(heard.soundOff(), off);
        EXPECT_EQ(views[0]->page()->isAudioMuted(), off);
        EXPECT_EQ(mute->isChecked(), off);
    }
    // Turned off elsewhere (Ctrl+M in the portal's keys): the button says so.
    heard.setSoundOff(true);
    EXPECT_TRUE(mute->isChecked());
    heard.setSoundOff(false);
    EXPECT_FALSE(mute->isChecked());
}

// In the small window the live page is in view: heard and kept active; the portal's other
// pages are out of view (frozen after a while, as when the portal is minimised) and come back
// as they were.
TEST_F(MiniPlayerTest, LivePageIsInViewAndHeardThere) {
    ASSERT_TRUE(Load(0, "/LIve.Asp"));
    ASSERT_TRUE(Load(1, "/"));
    ASSERT_TRUE(WaitForPlaying(0));
    ShowTab(1);
    ASSERT_TRUE(WaitUntil([&] { return views[1]->page()->isVisible(); }, 10000));
    ASSERT_TRUE(Open());
    QWebEnginePage* live = views[0]->page();
    EXPECT_TRUE(WaitUntil([&] { return live->isVisible(); }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return room->heard().heardPage() == live; }, 10000));
    EXPECT_FALSE(live->isAudioMuted());
    EXPECT_FALSE(views[1]->page()->isVisible());
    // Past the time a page out of view waits to be frozen, the live page is active still.
    EXPECT_TRUE(WaitUntil(
        [&] {
            return views[1]->page()->lifecycleState() == QWebEnginePage::LifecycleState::Frozen;
        },
        static_cast<int>(PageLifecycle::kFreezeAfter.count()) + 10000));
    EXPECT_EQ(live->lifecycleState(), QWebEnginePage::LifecycleState::Active);
    EXPECT_TRUE(WaitForPlaying(0));

    room->stage().place(views[0], PagePlace::Home);
    ASSERT_TRUE(Closed());
    EXPECT_TRUE(WaitUntil(
        [&] {
            return views[1]->page()->isVisible() &&
                   views[1]->page()->lifecycleState() == QWebEnginePage::LifecycleState::Active;
        },
        10000));
    EXPECT_EQ(tabs->tabBar()->currentIndex(), 1);
    EXPECT_FALSE(VideoOf(0).paused);
}

// The page's own full screen from the small window fills the screen, the small window waiting
// meanwhile; Esc comes back to the small window, and Esc again to the portal.
TEST_F(MiniPlayerTest, PageFullScreenFromTheSmallWindowAndEscBack) {
    ASSERT_TRUE(Load(0, "/LIve.Asp"));
    ASSERT_TRUE(WaitForPlaying(0));
    // A key is a person's gesture: the page may go full screen from it.
    ASSERT_TRUE(Eval(views[0], QStringLiteral("addEventListener('keydown', function (e) {"
                                              " if (e.key === 'f') document.querySelector('video')"
                                              ".requestFullscreen(); }); true"))
                    .toBool());
    ASSERT_TRUE(Open());
    QWidget* small = mini->window();
    const QRect placed = views[0]->geometry();
    ASSERT_TRUE(testing::KeysReachPage(views[0]));
    QTest::keyClick(views[0]->focusProxy(), Qt::Key_F);
    ASSERT_TRUE(WaitUntil(
        [&] {
            return room->stage().fullScreenWindow() &&
                   room->stage().fullScreenWindow()->isVisible();
        },
        10000));
    QWidget* fullScreen = room->stage().fullScreenWindow();
    EXPECT_EQ(fullScreen->geometry(), small->screen()->geometry());
    EXPECT_TRUE(WaitUntil([&] { return !small->isVisible(); }, 5000))
        << "the small window stands over the full screen";

    ASSERT_TRUE(QTest::qWaitForWindowActive(fullScreen));
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : fullScreen, Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([&] { return !room->stage().fullScreenWindow(); }, 10000));
    EXPECT_TRUE(mini->isOpen());
    EXPECT_EQ(views[0]->window(), small);
    EXPECT_TRUE(WaitUntil([&] { return small->isVisible(); }, 5000));
    EXPECT_EQ(views[0]->geometry(), placed);
    EXPECT_TRUE(WaitForPlaying(0));

    ASSERT_TRUE(QTest::qWaitForWindowActive(small));
    focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : small, Qt::Key_Escape);
    ASSERT_TRUE(Closed());
}

// Only the live page's menu offers the mini player, with its key; from the small window the
// same entry, checked, goes back.
TEST_F(MiniPlayerTest, OnlyTheLivePagesMenuOffersIt) {
    ASSERT_TRUE(Load(0, "/LIve.Asp"));
    ASSERT_TRUE(Load(1, "/"));
    // A right click on the page, again until the page takes it (just after a load or a move
    // the engine may drop it).
    const auto menuOf = [](PortalWebView* view) -> QMenu* {
        QMenu* menu = nullptr;
        WaitUntil(
            [&] {
                QWidget* surface = view->focusProxy();
                if (!surface) return false;
                const QPoint at(30, surface->height() - 30);
                QTest::mouseMove(surface, at);
                QTest::mouseClick(surface, Qt::RightButton, {}, at);
                return WaitUntil(
                    [&] {
                        return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()));
                    },
                    1000);
            },
            20000);
        return menu;
    };
    const auto entryOf = [](QMenu* menu) -> QAction* {
        for (QAction* action : menu->actions())
            if (action->objectName() == u"miniPlayerEntry") return action;
        return nullptr;
    };
    const auto closeMenu = [](QMenu* menu) {
        menu->close();
        return WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }, 5000);
    };

    ShowTab(1);
    QMenu* menu = menuOf(views[1]);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entryOf(menu), nullptr) << "a page other than the live one offers it";
    ASSERT_TRUE(closeMenu(menu));

    ShowTab(0);
    menu = menuOf(views[0]);
    ASSERT_NE(menu, nullptr);
    QAction* entry = entryOf(menu);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral(u"小窗播放\tCtrl+Shift+M"));
    EXPECT_FALSE(entry->isChecked());
    entry->trigger();
    ASSERT_TRUE(closeMenu(menu));
    ASSERT_TRUE(WaitUntil([&] { return mini->isOpen(); }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mini->window()));

    menu = menuOf(views[0]);
    ASSERT_NE(menu, nullptr);
    entry = entryOf(menu);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isChecked());
    entry->trigger();
    ASSERT_TRUE(closeMenu(menu));
    EXPECT_TRUE(Closed());
}

}  // namespace
}  // namespace quorin
