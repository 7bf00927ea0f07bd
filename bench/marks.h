// SPDX-License-Identifier: MIT
#pragma once

// Start-up milestones printed by the benchmark programs (quorin-tv-timing, quorin-bare-portal),
// one line each on stderr:
//
//   bench-timing EVENT mono_ms=M since_start_ms=S cpu_ms=C [detail]
//
// M is CLOCK_MONOTONIC in milliseconds (what a script's time.monotonic() reads), S the time
// since the kernel started the process (/proc/self/stat), at 10 ms resolution, and C the CPU
// time this process (all its threads, not its helper processes) has used so far.
// MilestoneWatcher prints these events for a program's main window:
//   window-shown       its first Show event (widgets built, not yet on screen)
//   window-mapped      its first Expose with the window exposed: mapped and visible
//   window-painted     its first paint
//   page-loaded        a web view's first loadFinished (detail: ok or failed, and the URL)
//   pages-loaded       the first loadFinished of the last of the window's web views
//   page-ok            every loadFinished that succeeded, of any view (detail: the URL)

#include <unistd.h>
#include <QCoreApplication>
#include <QEvent>
#include <QSet>
#include <QString>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

namespace quorin::bench {

inline double MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Milliseconds since the kernel started this process; -1 when /proc can't be read.
inline double SinceProcessStartMs() {
    std::FILE* file = std::fopen("/proc/self/stat", "r");
    if (!file) return -1;
    char line[1024] = {};
    const std::size_t size = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    const std::string stat(line, size);
    // The fields after the command name (in parentheses, may hold spaces) start with field 3,
    // the state; starttime is field 22, in clock ticks since boot.
    std::size_t at = stat.rfind(')');
    if (at == std::string::npos) return -1;
    at += 2;
    for (int field = 3; field < 22; ++field) {
        at = stat.find(' ', at);
        if (at == std::string::npos) return -1;
        ++at;
    }
    const double startTicks = std::strtod(stat.c_str() + at, nullptr);
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double bootMs =
        static_cast<double>(boot.tv_sec) * 1e3 + static_cast<double>(boot.tv_nsec) / 1e6;
    return bootMs - startTicks * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

inline double ProcessCpuMs() {
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6;
}

inline void Mark(const char* event, const QString& detail = {}) {
    std::fprintf(stderr, "bench-timing %s mono_ms=%.1f since_start_ms=%.0f cpu_ms=%.1f %s\n", event,
                 MonotonicMs(), SinceProcessStartMs(), ProcessCpuMs(), detail.toUtf8().constData());
    std::fflush(stderr);
}

// Watches every event of the application for the main window's milestones. `mainWindow`
// returns the window once it exists (null before).
class MilestoneWatcher : public QObject {
  public:
    explicit MilestoneWatcher(std::function<QWidget*()> mainWindow)
        : mainWindow_(std::move(mainWindow)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Expose && type != QEvent::Paint) return false;
        QWidget* main = mainWindow_();
        if (!main) return false;
        if (!shown_ && type == QEvent::Show && object == main) {
            shown_ = true;
            Mark("window-shown");
            // The views started loading when they were built; the event loop has not run
            // since, so no loadFinished has gone by unseen.
            const QList<QWebEngineView*> views = main->findChildren<QWebEngineView*>();
            for (QWebEngineView* view : views) {
                connect(view, &QWebEngineView::loadFinished, this,
                        [this, view, count = views.size()](bool ok) {
                            if (ok) Mark("page-ok", view->url().toString());
                            if (finished_.contains(view)) return;
                            finished_.insert(view);
                            Mark("page-loaded",
                                 (ok ? QStringLiteral("ok ") : QStringLiteral("failed ")) +
                                     view->url().toString());
                            if (finished_.size() == count) Mark("pages-loaded");
                        });
            }
        } else if (!mapped_ && type == QEvent::Expose && object == main->windowHandle() &&
                   main->windowHandle()->isExposed()) {
            mapped_ = true;
            Mark("window-mapped");
        } else if (!painted_ && type == QEvent::Paint && object == main) {
            painted_ = true;
            Mark("window-painted");
        }
        return false;
    }

  private:
    std::function<QWidget*()> mainWindow_;
    bool shown_ = false;
    bool mapped_ = false;
    bool painted_ = false;
    QSet<QWebEngineView*> finished_;
};

}  // namespace quorin::bench
