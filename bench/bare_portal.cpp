// SPDX-License-Identifier: MIT
// quorin-bare-portal URL...: the least a program can be that shows the portal's pages: one
// frameless 698 x 498 window holding a tab control with one web view per URL, nothing else.
// Built only as the baseline of bench/compare.py; prints the same milestones as the timing
// copy of the portal (bench/marks.h), with main-entered and app-ready (the application object
// constructed), and never quits by itself.

#include <unistd.h>
#include <QApplication>
#include <QScreen>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWidget>
#include <memory>

#include "bench/marks.h"

namespace {
const bool kMainEntered = (quorin::bench::Mark("main-entered"), true);
}  // namespace

int main(int argc, char** argv) {
    // As in the portal: the web engine's sandbox refuses to run as root.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    quorin::bench::Mark("app-ready");

    std::unique_ptr<QWidget> window;
    quorin::bench::MilestoneWatcher watcher([&window] { return window.get(); });
    window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    window->setFixedSize(698, 498);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QTabWidget(window.get());
    layout->addWidget(tabs);
    for (int i = 1; i < argc; ++i) {
        auto* view = new QWebEngineView(tabs);
        view->load(QUrl::fromEncoded(QByteArray(argv[i])));
        tabs->addTab(view, QString::number(i));
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    window->show();
    return QApplication::exec();
}
