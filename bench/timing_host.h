// SPDX-License-Identifier: MIT
#pragma once

// The host of the timing copy of the portal (quorin-tv-timing, bench/timing_main.cpp): the
// program's own host, which in addition prints its start-up milestones on stderr (see
// bench/marks.h for the format). Besides the main window's events from MilestoneWatcher it
// prints:
//   main-entered       static initialisation of this file, just before main runs
//   app-ready          the host constructed: RunPortal has set up the application (style,
//                      icon, translator) and is about to open the window
//   notice-set         the notice line set by the creation handler (detail: the text)
//   title-set          the title line set
//   ui-free            LoadWindow returned (the creation handler's site reads go on, on a
//                      worker)
//   count-set          the online count applied to its label on the UI thread
// The program never quits by itself: the benchmark ends it.

#include <QMetaObject>
#include <QThread>

#include "app/control_names.h"
#include "bench/marks.h"
#include "platform/qt/gbk.h"
#include "platform/qt/qt_ui_host.h"

namespace quorin::bench {

inline const bool kMainEntered = (Mark("main-entered"), true);

class TimingUiHost : public QtUiHost {
  public:
    TimingUiHost(Dispatcher dispatch, ProcessLife& process, WebPages& web)
        : QtUiHost(dispatch, process, web),
          watcher_([this]() -> QWidget* { return window(WindowId::Main); }) {
        Mark("app-ready");
    }

    void SetControlText(WindowId window, std::string_view control, const Text& text) override {
        QtUiHost::SetControlText(window, control, text);
        const QString name = FromGbk(control);
        const auto is = [&name](std::string_view utf8) {
            return name == QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        };
        const char* event = is(main_window::kNoticeLabel)  ? "notice-set"
                            : is(main_window::kTitleLabel) ? "title-set"
                            : is(main_window::kCountLabel) ? "count-set"
                                                           : nullptr;
        if (!event) return;
        const QString value = FromGbk(text);
        // From another thread the text reaches the label through the event queue; this mark
        // is queued right behind it, so it prints once the label has the text.
        if (QThread::currentThread() == thread()) {
            Mark(event, value);
        } else {
            QMetaObject::invokeMethod(
                this, [event, value] { Mark(event, value); }, Qt::QueuedConnection);
        }
    }

    void LoadWindow(const WindowDefinition& definition) override {
        QtUiHost::LoadWindow(definition);
        if (definition.id == WindowId::Main) Mark("ui-free");
    }

  private:
    MilestoneWatcher watcher_;
};

}  // namespace quorin::bench
