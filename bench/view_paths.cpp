// SPDX-License-Identifier: MIT
// quorin-view-paths --path widget|quick URL...: ways of putting a web page on the screen,
// measured side by side by bench/playback.py (kinds path-widget and path-quick). Both start the
// web engine as the portal does (its switches, the software paths without a GPU) and show one
// frameless 698 x 498 window holding a tab control with one page per URL:
//   widget  each page a QWebEngineView, as in the portal: the engine's frames pass through the
//           view's Qt Quick scene (a QQuickWidget drawn into an image) and are then drawn again
//           into the window's backing store
//   quick   each page a Qt Quick WebEngineView in a QQuickView embedded with
//           QWidget::createWindowContainer: the scene is drawn straight into that window's
//           backing store (needs the QtWebEngine QML module, which bench/setup.sh installs)
// Never quits by itself.

#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/desktop/web_engine_start.h"

namespace {

QWidget* WidgetPage(const QUrl& url, QWidget* parent) {
    auto* view = new QWebEngineView(parent);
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
    if (!quick && std::strcmp(path, "widget") != 0) {
        std::fprintf(stderr, "usage: %s --path widget|quick URL...\n", argv[0]);
        return 2;
    }
    quorin::PrepareWebEngine();
    if (quick) QtWebEngineQuick::initialize();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setFixedSize(698, 498);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QTabWidget(&window);
    layout->addWidget(tabs);
    for (int i = 3; i < argc; ++i) {
        const QUrl url = QUrl::fromEncoded(QByteArray(argv[i]));
        tabs->addTab(quick ? QuickPage(url, tabs) : WidgetPage(url, tabs), QString::number(i - 2));
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return QApplication::exec();
}
