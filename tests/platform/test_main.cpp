// SPDX-License-Identifier: MIT
// The main of every test program with a user interface (tests/CMakeLists.txt,
// quorin_gui_test_main), set up as the program asks:
//   QUORIN_TEST_PRIVATE_SESSION   a session bus, HOME and XDG_RUNTIME_DIR of the tests' own:
//                                 nothing said on the bus reaches the desktop's, and the tests
//                                 can offer the services the engine looks for
//   QUORIN_TEST_ENGINE_AS_PROGRAM the web engine started as the program starts it: the same
//                                 switches and translations, so the tests see what the user sees
// Every program gets a display of its own. Listing the tests (ctest does it before each run,
// within a few seconds) starts nothing; InitGoogleTest takes its flags out of argv, so the flag
// is read from GoogleTest.
#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/platform/side_process.h"
#if QUORIN_TEST_ENGINE_AS_PROGRAM
#include "platform/desktop/web_engine_start.h"
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

#if QUORIN_TEST_PRIVATE_SESSION
    QTemporaryDir home;
    QTemporaryDir runtime;
    quorin::testing::SideProcess bus;
    const std::string busAddress =
        bus.start({"dbus-daemon", "--session", "--nofork", "--print-address=1"});
    if (!home.isValid() || !runtime.isValid() || busAddress.empty()) {
        std::fputs("no private session bus for the tests (is dbus-daemon installed?)\n", stderr);
        return 1;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
#endif
    quorin::testing::SideProcess display;
    if (!quorin::testing::UseOwnDisplay(display)) return 1;
#if QUORIN_TEST_PRIVATE_SESSION
    // A Wayland compositor's socket is named within the runtime folder replaced here: it is
    // kept by its full path, which libwayland takes as well.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* runtimeBefore = std::getenv("XDG_RUNTIME_DIR");
    if (wayland && *wayland && *wayland != '/' && runtimeBefore)
        setenv("WAYLAND_DISPLAY", (std::string(runtimeBefore) + '/' + wayland).c_str(), 1);
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
#endif

#if QUORIN_TEST_ENGINE_AS_PROGRAM
    quorin::PrepareWebEngine();
#else
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
#if QUORIN_TEST_ENGINE_AS_PROGRAM
    if (quorin::InstallChineseTranslations(app) != 2) {
        std::fputs("the Chinese translations of Qt and the web engine are missing\n", stderr);
        return 1;
    }
#endif
    return RUN_ALL_TESTS();
}
