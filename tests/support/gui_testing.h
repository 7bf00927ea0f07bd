// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <ostream>
#include <string_view>

#include "app/control_names.h"
#include "app/window_registry.h"
#include "platform/qt/gbk.h"
#include "tests/test_site_port.h"

// Texts in failure messages as they read.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace quorin::testing {

// Runs the event loop until the condition holds or the deadline passes; returns the condition.
inline bool WaitUntil(const std::function<bool()>& condition, int deadlineMs = 20000) {
    const QDeadlineTimer deadline(deadlineMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The program's dispatch without the main window's creation handler, for looking at the
// window exactly as its definition builds it.
inline bool DispatchExceptCreation(UiHost& host, WindowId window, std::string_view source,
                                   Event event) {
    return event != Event::Created && Dispatch(host, window, source, event);
}

// A control's or menu entry's name as its object is named (control_names.h reads as UTF-8
// here).
inline QString ObjectName(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The host placed and showed every control of the window where its definition says: relative
// to the window, or to the tab control for a control on one of its pages. A control without a
// widget of its own (a timer) is there as an object; the menu skin has none.
inline void ExpectPlacedAsDefined(const QWidget* window, const WindowDefinition& definition) {
    const QWidget* tabs = nullptr;
    for (const ControlDefinition& control : definition.controls)
        if (control.kind == ControlKind::TabControl)
            tabs = window->findChild<QWidget*>(FromGbk(control.name));
    for (const ControlDefinition& control : definition.controls) {
        const QString name = FromGbk(control.name);
        SCOPED_TRACE(name.toStdString());
        if (control.kind == ControlKind::MenuSkin) continue;
        if (control.kind == ControlKind::Timer) {
            EXPECT_NE(window->findChild<QTimer*>(name), nullptr);
            continue;
        }
        const QWidget* widget = window->findChild<QWidget*>(name);
        ASSERT_NE(widget, nullptr);
        const QWidget* frame = control.page > 0 ? tabs : window;
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(QRect(widget->mapTo(frame, QPoint(0, 0)), widget->size()),
                  QRect(control.left, control.top, control.width, control.height));
        EXPECT_EQ(!widget->isHidden(), control.visible);
    }
}

// The port the build compiles into the test copy of the program.
inline constexpr int kTestSitePort = QUORIN_TEST_SITE_PORT;

}  // namespace quorin::testing
