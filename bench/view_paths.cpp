// SPDX-License-Identifier: MIT
// quorin-view-paths --path widget|quick|paced|portal-view|pacer URL...: ways of putting a web
// page on the screen, measured side by side by bench/playback.py (kinds path-widget,
// path-quick, path-paced, path-portal-view, path-pacer). All
// start the web engine as the portal does (its switches, the software paths without a GPU) and
// show one frameless 698 x 498 window holding a tab control with one page per URL:
//   widget  each page a QWebEngineView, as in the portal: the engine's frames pass through the
//           view's Qt Quick scene (a QQuickWidget drawn into an image) and are then drawn again
//           into the window's backing store
//   quick   each page a Qt Quick WebEngineView in a QQuickView embedded with
//           QWidget::createWindowContainer: the scene is drawn straight into that window's
//           backing store (needs the QtWebEngine QML module, which bench/setup.sh installs)
//   paced   as widget, but each view takes the engine's frames at most every kTakeEvery while
//           nobody uses it (TakePacer): a way of asking the engine for fewer frames
//   portal-view  each page the portal's own PortalWebView (its page scripts and rules), unpaced
//   pacer   as portal-view, with the portal's FramePacer on each view
// Never quits by itself.

#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>
#include <QTabWidget>
#include <QTimerEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/desktop/web_engine_start.h"
#include "platform/web/frame_pacer.h"
#include "platform/web/page_surface.h"
#include "platform/web/portal_web_view.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Two steps of the engine's 60 Hz frame clock: a 25 or 30 fps picture still has each of its
// frames drawn (no step between two takes is longer than one of its frames).
constexpr auto kTakeEvery = 33ms;
// After a person's input the view takes every frame again, this long.
constexpr auto kInteractive = 1500ms;

// Holds back the page surface's update timer. The surface is a QQuickWidget: the engine's
// frame makes it start a 5 ms timer (QQuickWidget::triggerUpdate), whose event renders the
// scene, and the scene's sync hands the frame over and tells the engine it was taken (the
// software output surface's swap acknowledgement), and only then does the engine's display
// compositor draw its next frame. The timer repeats until its event is handled, so an event
// held back here comes again 5 ms later: nothing is lost, the take only waits. A timer whose
// event comes back sooner than 2 ms is not the update timer (QQuickWidget's resize timer runs at
// 0 ms) and is never held.
class TakePacer final : public QObject {
  public:
    explicit TakePacer(QWidget* view) : QObject(view), view_(view) {
        new quorin::PageSurfaceWatch(view, this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const Clock::time_point now = Clock::now();
        switch (event->type()) {
            case QEvent::MouseMove:
            case QEvent::MouseButtonPress:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
                interactiveUntil_ = now + kInteractive;
                return false;
            case QEvent::Timer:
                break;
            default:
                return false;
        }
        if (watched == view_ || !watched->inherits("QQuickWidget") || now < interactiveUntil_)
            return false;
        const int id = static_cast<QTimerEvent*>(event)->timerId();
        if (id == notOurs_) return false;
        if (id == heldId_ && now - heldAt_ < 2ms) {
            notOurs_ = id;
            return false;
        }
        if (now < nextTake_) {
            heldId_ = id;
            heldAt_ = now;
            return true;
        }
        nextTake_ = std::max(nextTake_ + kTakeEvery, now);
        return false;
    }

  private:
    QWidget* view_;
    Clock::time_point interactiveUntil_{};
    Clock::time_point nextTake_{};
    Clock::time_point heldAt_{};
    int heldId_ = 0;
    int notOurs_ = 0;
};

QWidget* WidgetPage(const QUrl& url, QWidget* parent) {
    auto* view = new QWebEngineView(parent);
    view->load(url);
    return view;
}

// The portal's own view (its page scripts, its rules), with or without the portal's frame pacer
// (always in sight here).
QWidget* PortalPage(const QUrl& url, QWidget* parent, bool paced) {
    auto* view =
        new quorin::PortalWebView(QWebEngineProfile::defaultProfile(), quorin::SiteHosts{}, parent);
    if (paced) new quorin::FramePacer(view, [] { return true; });
    view->load(url);
    return view;
}

QWidget* QuickPage(const QUrl& url, QWidget* parent) {
    auto* view = new QQuickView();
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setColor(Qt::white);
    auto* component = new QQmlComponent(view->engine(), view);
    component->setData("import QtQuick\nimport QtWebEngine\nWebEngineView {}\n", QUrl());
    QObject* page = component->create();
    if (page == nullptr) {
        std::fprintf(stderr, "no WebEngineView: %s\n", qPrintable(component->errorString()));
        std::exit(1);
    }
    page->setProperty("url", url);
    view->setContent(QUrl(), component, page);
    return QWidget::createWindowContainer(view, parent);
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 2 && std::strcmp(argv[1], "--path") == 0 ? argv[2] : "";
    const bool quick = std::strcmp(path, "quick") == 0;
    const bool paced = std::strcmp(path, "paced") == 0;
    const bool portalView = std::strcmp(path, "portal-view") == 0;
    const bool pacer = std::strcmp(path, "pacer") == 0;
    if (!quick && !paced && !portalView && !pacer && std::strcmp(path, "widget") != 0) {
        std::fprintf(stderr, "usage: %s --path widget|quick|paced|portal-view|pacer URL...\n",
                     argv[0]);
        return 2;
    }
    quorin::PrepareWebEngine();
    if (quick) QtWebEngineQuick::initialize();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("view paths"));
    window.setFixedSize(698, 498);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QTabWidget(&window);
    layout->addWidget(tabs);
    for (int i = 3; i < argc; ++i) {
        const QUrl url = QUrl::fromEncoded(QByteArray(argv[i]));
        QWidget* page = quick                 ? QuickPage(url, tabs)
                        : portalView || pacer ? PortalPage(url, tabs, pacer)
                                              : WidgetPage(url, tabs);
        if (paced) new TakePacer(page);
        tabs->addTab(page, QString::number(i - 2));
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return QApplication::exec();
}
