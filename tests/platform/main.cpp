// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>

#include "tests/platform/side_process.h"

// The widgets under test need a QApplication; listing the tests must work without a display,
// and quickly (ctest lists them before each run). InitGoogleTest takes its flags out of argv,
// so the flag is read from GoogleTest.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    quorin::testing::SideProcess display;
    if (!quorin::testing::UseOwnDisplay(display)) return 1;
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    return RUN_ALL_TESTS();
}
