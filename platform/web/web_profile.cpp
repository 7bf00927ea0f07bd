// SPDX-License-Identifier: MIT
#include "platform/web/web_profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <cerrno>
#include <cstdio>
#include <cstring>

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

// The outcome of trying the writer's lock.
struct WriterLock {
    int fd = -1;        // held: the lock's descriptor, open until the process ends
    bool held = false;  // not taken: another process holds it
    qint64 holder = 0;  // that process, as the lock file names it (0 when it names none yet)
    int error = 0;      // not taken, and nobody holds it: why
};

// flock, not a lock file with a process id alone (QLockFile): the kernel lets the lock go with
// the process however it ends, so no lock is ever stale, and a process that happens to get the
// id of a crashed portal is not taken for it.
WriterLock TakeWriterLock(const QString& path) {
    WriterLock lock;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        lock.error = errno;
        return lock;
    }
    int taken = 0;
    do {
        taken = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (taken != 0 && errno == EINTR);
    if (taken != 0) {
        lock.error = errno;
        lock.held = lock.error == EWOULDBLOCK;
        char text[32] = {};
        if (lock.held && ::pread(fd, text, sizeof text - 1, 0) > 0)
            lock.holder = QByteArray(text).trimmed().toLongLong();
        ::close(fd);
        return lock;
    }
    // The file names its holder, for the line of a start that finds the lock held; a lock that
    // names nobody locks all the same.
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    [[maybe_unused]] const bool named =
        ::ftruncate(fd, 0) == 0 &&
        ::pwrite(fd, pid.constData(), static_cast<std::size_t>(pid.size()), 0) == pid.size();
    lock.fd = fd;
    return lock;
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

QString WebProfile::WriterLockPath(const QString& dataFolder) {
    return QDir::cleanPath(dataFolder) + QStringLiteral(".lock");
}

WebProfile::WebProfile(const WebProfileFolders& folders, QObject* parent) : QObject(parent) {
    if (folders.keepNothing) return;
    if (!PrivateAndWritable(folders.data) || !PrivateAndWritable(folders.cache)) {
        std::fprintf(stderr,
                     QUORIN_APP_ID ": can't write %s or %s; site logins are not kept this time\n",
                     qPrintable(QDir::toNativeSeparators(folders.data)),
                     qPrintable(QDir::toNativeSeparators(folders.cache)));
        return;
    }
    // Beside the data folder, not in it: the end's writing out waits until no file in it is
    // open, and this one is open for as long as the portal runs.
    const QString lockPath = WriterLockPath(folders.data);
    const WriterLock lock = TakeWriterLock(lockPath);
    if (lock.fd < 0) {
        if (lock.held) {
            QByteArray holder;
            if (lock.holder > 0) holder = " (process " + QByteArray::number(lock.holder) + ')';
            std::fprintf(stderr,
                         QUORIN_APP_ID
                         ": another portal%s writes the web profile in %s; this one keeps no "
                         "site logins\n",
                         holder.constData(), qPrintable(QDir::toNativeSeparators(folders.data)));
        } else {
            std::fprintf(stderr,
                         QUORIN_APP_ID
                         ": can't take the lock %s (%s); this portal keeps no site "
                         "logins\n",
                         qPrintable(QDir::toNativeSeparators(lockPath)), std::strerror(lock.error));
        }
        return;
    }
    writerLock_ = lock.fd;
    kept_ = true;
    dataFolder_ = folders.data;
    cacheFolder_ = folders.cache;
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

WebProfile::~WebProfile() {
    // The engine's profile goes before the lock does: until then it may write.
    if (kept_) delete profile_.data();
    if (writerLock_ >= 0) ::close(writerLock_);
}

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
