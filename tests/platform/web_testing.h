// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <optional>

#include "tests/platform/gui_testing.h"

namespace quorin::testing {

// The value of a script run in the view's page (its main frame, the page's own world), or an
// invalid QVariant when no answer came within the deadline.
inline QVariant Eval(QWebEngineView* view, const QString& script, int deadlineMs = 10000) {
    auto result = std::make_shared<std::optional<QVariant>>();
    view->page()->runJavaScript(script, [result](const QVariant& value) { *result = value; });
    WaitUntil([&] { return result->has_value(); }, deadlineMs);
    return result->value_or(QVariant());
}

// Loads `url` in the view and waits, running the event loop, until the load ends; fails when
// it does not end within 20 s or ends in an error.
inline ::testing::AssertionResult LoadPage(QWebEngineView* view, const QUrl& url) {
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    view->load(url);
    if (!WaitUntil([&] { return !finished.isEmpty(); }, 20000))
        return ::testing::AssertionFailure()
               << "no end of load for " << url.toString().toStdString();
    if (!finished.first().at(0).toBool())
        return ::testing::AssertionFailure() << "failed to load " << url.toString().toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace quorin::testing
