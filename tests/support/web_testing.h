// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <optional>

#include "tests/support/gui_testing.h"

namespace quorin::testing {

// The value of a script run in the view's page (its main frame, the page's own world), or an
// invalid QVariant when no answer came within the deadline.
inline QVariant Eval(QWebEngineView* view, const QString& script, int deadlineMs = 10000) {
    auto result = std::make_shared<std::optional<QVariant>>();
    view->page()->runJavaScript(script, [result](const QVariant& value) { *result = value; });
    WaitUntil([&] { return result->has_value(); }, deadlineMs);
    return result->value_or(QVariant());
}

// As Eval, in the script world `world` (QWebEngineScript::ApplicationWorld: the portal's own
// scripts).
inline QVariant EvalInWorld(QWebEngineView* view, quint32 world, const QString& script,
                            int deadlineMs = 10000) {
    auto result = std::make_shared<std::optional<QVariant>>();
    view->page()->runJavaScript(script, world,
                                [result](const QVariant& value) { *result = value; });
    WaitUntil([&] { return result->has_value(); }, deadlineMs);
    return result->value_or(QVariant());
}

// True once keys sent to the view's surface reach its page: after a load, a zoom or a move to
// another window the engine drops input until the page shows again. Shift alone, which means
// nothing to the page or the portal, goes until the page sees it.
inline bool KeysReachPage(QWebEngineView* view) {
    Eval(view, QStringLiteral("window.shiftSeen = false; if (!window.shiftWatched) {"
                              " window.shiftWatched = true; addEventListener('keydown',"
                              " function (e) { if (e.key === 'Shift') window.shiftSeen = true; },"
                              " true); } true"));
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (QWidget* surface = view->focusProxy()) QTest::keyClick(surface, Qt::Key_Shift);
        if (WaitUntil([&] { return Eval(view, QStringLiteral("window.shiftSeen")).toBool(); }, 500))
            return true;
    }
    return false;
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
