// SPDX-License-Identifier: MIT
#include "platform/desktop/web_profile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <cstdio>

#include "app/product.h"
#include "platform/desktop/web_engine_start.h"

namespace quorin {
namespace {

// How often the cookie database is looked at while the engine writes it.
constexpr std::chrono::milliseconds kPollInterval{5};

// The folder exists (made if need be), is the user's alone (0700: the site's cookies and
// storage are in it), and a file can be made in it.
bool PrivateAndWritable(const QString& folder) {
    if (folder.isEmpty() || !QDir().mkpath(folder)) return false;
    if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".probe-XXXXXX")));
    return probe.open();
}

// How many files under `folder` this process has open (the engine's network and storage
// services run in the program's own process).
int OpenFilesUnder(const QString& folder) {
    const QString prefix = folder + u'/';
    int open = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : descriptors.entryList(QDir::Files | QDir::System))
        if (QFile::symLinkTarget(descriptors.filePath(fd)).startsWith(prefix)) ++open;
    return open;
}

QString SubFolder(QStandardPaths::StandardLocation location) {
    const QString base = QStandardPaths::writableLocation(location);
    return base.isEmpty() ? QString() : base + QStringLiteral("/" QUORIN_APP_ID "/web");
}

}  // namespace

WebProfileFolders WebProfileFolders::ForUser() {
    return {SubFolder(QStandardPaths::GenericDataLocation),
            SubFolder(QStandardPaths::GenericCacheLocation)};
}

WebProfile::WebProfile(const WebProfileFolders& folders, QObject* parent) : QObject(parent) {
    kept_ = PrivateAndWritable(folders.data) && PrivateAndWritable(folders.cache);
    if (kept_) {
        dataFolder_ = folders.data;
        profile_ = new QWebEngineProfile(QString::fromLatin1(kStorageName), this);
        profile_->setPersistentStoragePath(folders.data);
        profile_->setCachePath(folders.cache);
        profile_->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        profile_->setHttpCacheMaximumSize(static_cast<int>(kHttpCacheBytes));
        profile_->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        const auto changed = [this] { lastCookieChange_ = QDateTime::currentDateTimeUtc(); };
        connect(profile_->cookieStore(), &QWebEngineCookieStore::cookieAdded, this, changed);
        connect(profile_->cookieStore(), &QWebEngineCookieStore::cookieRemoved, this, changed);
    } else if (folders.keepNothing) {
        profile_ = new QWebEngineProfile(this);  // off the record
    } else {
        std::fprintf(stderr,
                     QUORIN_APP_ID ": can't write %s or %s; site logins are not kept this time\n",
                     qPrintable(QDir::toNativeSeparators(folders.data)),
                     qPrintable(QDir::toNativeSeparators(folders.cache)));
        profile_ = new QWebEngineProfile(this);  // off the record
    }
    profile_->setHttpAcceptLanguage(QString::fromLatin1(kAcceptLanguage));
}

WebProfile::~WebProfile() = default;

QString WebProfile::cookieDatabase() const {
    return QDir(dataFolder_).filePath(QStringLiteral("Cookies"));
}

bool WebProfile::hasUnwrittenCookies() const {
    // Nothing waits when the database was written after the last change (the engine's own
    // periodic write), or when nothing is kept at all.
    const QFileInfo database(cookieDatabase());
    return profile_ && kept_ && lastCookieChange_.isValid() &&
           (!database.exists() || database.lastModified() < lastCookieChange_);
}

void WebProfile::writeOut(std::chrono::steady_clock::time_point deadline) {
    if (!profile_) return;
    const bool cookiesToWrite = hasUnwrittenCookies();
    const QDateTime start = QDateTime::currentDateTimeUtc();

    // The profile lets go of its storage only once no page uses it. A page whose dialog is up
    // outlives its view until the dialog's wait is over, which, the end having begun inside
    // that wait, never comes: it goes here too, before its profile.
    QList<QPointer<QWebEngineView>> views;
    QList<QPointer<QWebEnginePage>> pages;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* view = qobject_cast<QWebEngineView*>(widget);
        if (view && view->page() && view->page()->profile() == profile_) {
            views.append(view);
            pages.append(view->page());
        }
    }
    for (const QPointer<QWebEngineView>& view : views) delete view.data();
    for (const QPointer<QWebEnginePage>& page : pages) delete page.data();
    delete profile_.data();

    if (!kept_) return;
    // The engine writes on threads of its own. The cookie database is written once it has
    // been changed after the teardown began and its journal is empty again; the site's local
    // storage, and everything else the profile keeps, once the engine has closed every file
    // of the profile (it closes its databases after writing what they hold).
    const QString journal = cookieDatabase() + QStringLiteral("-journal");
    const auto written = [&] {
        if (cookiesToWrite) {
            const QFileInfo now(cookieDatabase());
            if (!now.exists() || now.lastModified() < start || QFileInfo(journal).size() != 0)
                return false;
        }
        return OpenFilesUnder(dataFolder_) == 0;
    };
    QTimer tick;  // wakes the loop below when no event comes
    tick.start(kPollInterval);
    while (std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (written()) return;
    }
    std::fprintf(
        stderr,
        QUORIN_APP_ID
        ": the web profile was not all written when the end's time was up (%d files open)\n",
        OpenFilesUnder(dataFolder_));
}

}  // namespace quorin
