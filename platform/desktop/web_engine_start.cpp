// SPDX-License-Identifier: MIT
#include "platform/desktop/web_engine_start.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QList>
#include <QTranslator>
#include <algorithm>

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

// The name of a switch: "--lang" of "--lang=en-US".
QByteArray SwitchName(const QByteArray& word) {
    const qsizetype equals = word.indexOf('=');
    return equals < 0 ? word : word.left(equals);
}

}  // namespace

QByteArray EngineSwitches(QByteArrayView userSwitches, bool hasGpu) {
    const QList<QByteArray> user = userSwitches.toByteArray().simplified().split(' ');
    const auto userSets = [&user](const QByteArray& name) {
        return std::any_of(user.begin(), user.end(),
                           [&name](const QByteArray& word) { return SwitchName(word) == name; });
    };
    QList<QByteArray> ours;
    if (!hasGpu) ours.append(QByteArrayLiteral("--disable-gpu"));
    ours.append(QByteArrayLiteral("--lang=") + kEngineLanguage);
    // The engine offers media controls of its own on the session bus (an MPRIS player named
    // after the engine, which also takes the media keys); the portal offers its own
    // (MediaControls), and the desktop would otherwise show two players for one channel.
    ours.append(QByteArrayLiteral("--disable-features=HardwareMediaKeyHandling"));
    ours.append(QByteArrayLiteral("--mse-video-buffer-size-limit-mb=") +
                QByteArray::number(kMediaVideoBufferMb));
    ours.append(QByteArrayLiteral("--mse-audio-buffer-size-limit-mb=") +
                QByteArray::number(kMediaAudioBufferMb));

    QList<QByteArray> all;
    for (const QByteArray& word : ours)
        if (!userSets(SwitchName(word))) all.append(word);
    for (const QByteArray& word : user)
        if (!word.isEmpty()) all.append(word);
    return all.join(' ');
}

void PrepareWebEngine() {
    // The web engine's sandbox refuses to run as root; only then is it turned off.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const bool gpu = HasGpu();
    if (!gpu) qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            EngineSwitches(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), gpu));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

int InstallChineseTranslations(QCoreApplication& app) {
    int installed = 0;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qtbase_zh_CN", "qtwebengine_zh_CN"}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(QString::fromLatin1(catalogue), folder) &&
            QCoreApplication::installTranslator(translator)) {
            ++installed;
        } else {
            delete translator;
        }
    }
    return installed;
}

}  // namespace quorin
