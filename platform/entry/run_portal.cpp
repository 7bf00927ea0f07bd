// SPDX-License-Identifier: MIT
#include "platform/entry/run_portal.h"

#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/window_registry.h"

namespace quorin {
namespace {

// Without a GPU the web engine would composite through a software OpenGL stack (tens of MiB
// of libraries per process, and slower); its own software path is lighter and quicker. A
// machine with a GPU has a render node.
bool HasGpu() {
    return !QDir(QStringLiteral("/dev/dri"))
                .entryList({QStringLiteral("renderD*")}, QDir::System)
                .isEmpty();
}

}  // namespace

int RunPortal(int /*argc*/, char** /*argv*/, const HostFactory& makeHost) {
    // The web engine's sandbox refuses to run as root; only then is it turned off.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!HasGpu()) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        qputenv("QT_QUICK_BACKEND", "software");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine names the program by its first argument to the desktop (the screen saver's
    // list of what keeps the screen awake, say): the name, not the path it was started by.
    char programName[] = "quorin-tv";
    char* qtArgv[] = {programName, nullptr};
    int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("quorin-tv"));
    QApplication::setApplicationVersion(QStringLiteral("4.0.1"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quorin-tv"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/quorin.ico")));

    // Message boxes speak the program's language whatever the desktop's locale.
    QTranslator qtChinese;
    if (qtChinese.load(QStringLiteral("qtbase_zh_CN"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtChinese);

    ProgramProcess process;
    const std::unique_ptr<QtUiHost> host =
        makeHost ? makeHost(&Dispatch, process) : std::make_unique<QtUiHost>(&Dispatch, process);
    ProgramEntry(*host);
    return 0;
}

}  // namespace quorin
