// SPDX-License-Identifier: MIT
#include "platform/web/web_profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <cstdio>

#include "app/product.h"
#include "platform/web/portal_web_view.h"
#include "platform/web/site_bounds.h"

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
        cacheFolder_ = folders.cache;
    } else if (!folders.keepNothing) {
        std::fprintf(stderr,
                     QUORIN_APP_ID ": can't write %s or %s; site logins are not kept this time\n",
                     qPrintable(QDir::toNativeSeparators(folders.data)),
                     qPrintable(QDir::toNativeSeparators(folders.cache)));
    }
}

QWebEngineProfile* WebProfile::profile() {
    if (made_) return profile_;
    made_ = true;
    if (kept_) {
        profile_ = new QWebEngineProfile(QString::fromLatin1(kStorageName), this);
        profile_->setPersistentStoragePath(dataFolder_);
        profile_->setCachePath(cacheFolder_);
        profile_->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        profile_->setHttpCacheMaximumSize(static_cast<int>(kHttpCacheBytes));
        profile_->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        const auto changed = [this] { lastCookieChange_ = QDateTime::currentDateTimeUtc(); };
        connect(profile_->cookieStore(), &QWebEngineCookieStore::cookieAdded, this, changed);
        connect(profile_->cookieStore(), &QWebEngineCookieStore::cookieRemoved, this, changed);
    } else {
        profile_ = QWebEngineProfile::defaultProfile();
        if (!profile_->isOffTheRecord()) profile_ = new QWebEngineProfile(this);
    }
    profile_->setHttpAcceptLanguage(QString::fromLatin1(kAcceptLanguage));
    RouteDownloadsToBrowser(profile_, this);
    KeepCookiesToTheirSite(profile_);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Every permission is refused (PortalWebView): nothing to keep, on disk or otherwise.
    profile_->setPersistentPermissionsPolicy(
        QWebEngineProfile::PersistentPermissionsPolicy::AskEveryTime);
#endif
    return profile_;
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
    if (!profile_ || !kept_) return;
    const bool cookiesToWrite = hasUnwrittenCookies();
    const QDateTime start = QDateTime::currentDateTimeUtc();
    delete profile_.data();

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
