// SPDX-License-Identifier: MIT
// The media tests run on a session bus of their own, with HOME and XDG_RUNTIME_DIR of their
// own: nothing the engine says on the bus reaches the desktop's, and the tests can offer the
// services the engine looks for.
#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "tests/platform/side_process.h"

// Listing the tests (ctest does it before each run, within a few seconds) starts nothing.
// InitGoogleTest takes its flags out of argv, so the flag is read from GoogleTest.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    QTemporaryDir home;
    QTemporaryDir runtime;
    quorin::testing::SideProcess bus;
    const std::string busAddress =
        bus.start({"dbus-daemon", "--session", "--nofork", "--print-address=1"});
    if (!home.isValid() || !runtime.isValid() || busAddress.empty()) {
        std::fputs("media tests: no private session bus (is dbus-daemon installed?)\n", stderr);
        return 1;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
    quorin::testing::SideProcess display;
    if (!quorin::testing::UseOwnDisplay(display)) return 1;
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);

    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    return RUN_ALL_TESTS();
}
