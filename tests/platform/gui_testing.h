// SPDX-License-Identifier: MIT
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <functional>

#include "app/window_registry.h"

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

// The port the build compiles into the test copy of the program (QUORIN_TEST_SITE_PORT).
inline constexpr int kTestSitePort = QUORIN_TEST_SITE_PORT;

}  // namespace quorin::testing
