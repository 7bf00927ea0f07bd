// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <QApplication>
#include <cstring>

#include "platform/desktop/web_engine_start.h"
#include "tests/platform/side_process.h"

// The web engine starts as the program starts it: the same switches and translations, so the
// tests see the language the user sees. Listing the tests must work without a display.
int main(int argc, char** argv) {
    // Looked for before InitGoogleTest, which takes its own flags out of argv.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    ::testing::InitGoogleTest(&argc, argv);
    if (listing) return RUN_ALL_TESTS();
    quorin::testing::SideProcess display;
    if (!quorin::testing::UseOwnDisplay(display)) return 1;
    quorin::PrepareWebEngine();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    if (quorin::InstallChineseTranslations(app) != 2) {
        std::fprintf(stderr, "the Chinese translations of Qt and the web engine are missing\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
