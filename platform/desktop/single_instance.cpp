// SPDX-License-Identifier: MIT
#include "platform/desktop/single_instance.h"

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

#include "app/product.h"
#include "platform/desktop/x11_activation.h"

namespace quorin {
namespace {

using Clock = std::chrono::steady_clock;

// What a later start sends: the word, a space, the token (possibly empty), a newline.
constexpr char kActivate[] = "ACTIVATE";
// A message longer than this is not from the portal.
constexpr qsizetype kMaxMessage = 4096;
// How long a later start waits between tries to reach a portal that is still starting.
constexpr std::chrono::milliseconds kRetryPause{20};
// Later starts that may wait to be read at once (a desktop's double click makes two).
constexpr int kBacklog = 8;

// Keeps only what is safe in a file name.
QString FileNamePart(QString text) {
    for (QChar& c : text)
        if (!c.isLetterOrNumber() && c != u'.' && c != u'-' && c != u'_') c = u'_';
    return text;
}

QString UserName() {
    if (const passwd* entry = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(::geteuid());
}

QString DisplayName() {
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty()) {
        display = qEnvironmentVariable("DISPLAY");
        // ":0.0" and ":0" are the same display.
        const qsizetype colon = display.lastIndexOf(u':');
        const qsizetype dot = display.indexOf(u'.', colon < 0 ? 0 : colon);
        if (dot >= 0) display.truncate(dot);
    }
    return display.isEmpty() ? QStringLiteral("nodisplay") : display;
}

// The socket address of a path; false when the path is too long for one.
bool AddressOf(const QString& path, sockaddr_un& address) {
    const QByteArray bytes = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (bytes.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
    std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

int UnixSocket() {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

}  // namespace

QString SingleInstance::DefaultSocketPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!PrivateRuntimeFolder(folder)) return {};
    return QDir(folder).filePath(QStringLiteral(QUORIN_APP_ID "-%1-%2.socket")
                                     .arg(FileNamePart(UserName()), FileNamePart(DisplayName())));
}

bool SingleInstance::PrivateRuntimeFolder(const QString& folder) {
    struct stat status{};
    return !folder.isEmpty() && ::lstat(QFile::encodeName(folder).constData(), &status) == 0 &&
           S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & 07777) == 0700;
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {
    collapse_ = new QTimer(this);
    collapse_->setSingleShot(true);
    collapse_->setInterval(kActivationWindow);
    connect(collapse_, &QTimer::timeout, this, [this] {
        if (!waiting_) return;
        const QByteArray token = *std::exchange(waiting_, std::nullopt);
        activate(token);
    });
}

SingleInstance::~SingleInstance() {
    if (listening_ >= 0) ::close(listening_);
    if (server_) server_->close();
    if (lock_ && lock_->isLocked()) QFile::remove(socketPath_);
}

SingleInstance::Role SingleInstance::claim(const QByteArray& activationToken) {
    if (socketPath_.isEmpty()) {
        std::fprintf(stderr, QUORIN_APP_ID
                     ": no private runtime folder (XDG_RUNTIME_DIR) for the lock of the one "
                     "portal; a second start will open a second portal\n");
        return Role::Alone;
    }
    // The lock is held for as long as this portal runs: whoever holds it is the portal.
    lock_ = std::make_unique<QLockFile>(socketPath_ + QStringLiteral(".lock"));
    lock_->setStaleLockTime(0);  // only a dead holder makes it stale, never its age
    if (!lock_->tryLock(0)) {
        const bool held = lock_->error() == QLockFile::LockFailedError;
        lock_.reset();
        if (held && handOver(activationToken)) return Role::HandedOver;
        if (held)
            std::fprintf(stderr,
                         QUORIN_APP_ID
                         ": can't reach the running portal through %s; starting another one\n",
                         qPrintable(socketPath_));
        else
            std::fprintf(stderr,
                         QUORIN_APP_ID
                         ": can't take the lock %s.lock; a second start will open a second "
                         "portal\n",
                         qPrintable(socketPath_));
        return Role::Alone;
    }
    // A socket left by a portal that crashed goes; this one takes its place.
    sockaddr_un address;
    const int fd = AddressOf(socketPath_, address) ? UnixSocket() : -1;
    QFile::remove(socketPath_);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, kBacklog) != 0) {
        // Still the portal: the lock is held, and a later start that can't reach it runs
        // alone.
        std::fprintf(stderr,
                     QUORIN_APP_ID
                     ": can't listen on %s (%s); a second start will open a "
                     "second portal\n",
                     qPrintable(socketPath_), std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return Role::First;
    }
    listening_ = fd;
    return Role::First;
}

void SingleInstance::serve() {
    if (listening_ < 0 || server_) return;
    server_ = new QLocalServer(this);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    if (server_->listen(listening_)) {
        listening_ = -1;
        acceptConnections();  // starts that came before the application was ready
    }
}

bool SingleInstance::handOver(const QByteArray& activationToken) {
    sockaddr_un address;
    if (!AddressOf(socketPath_, address)) return false;
    const QByteArray message = QByteArray(kActivate) + ' ' + activationToken + '\n';
    const auto deadline = Clock::now() + kHandOverTimeout;
    do {
        const int fd = UnixSocket();
        if (fd < 0) return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            // Written is enough: the portal reads it as soon as its event loop runs, which may
            // be later than this process wants to wait.
            const bool sent =
                ::send(fd, message.constData(), static_cast<std::size_t>(message.size()),
                       MSG_NOSIGNAL) == message.size();
            ::close(fd);
            return sent;
        }
        ::close(fd);
        // The portal holds the lock but does not listen yet.
        std::this_thread::sleep_for(kRetryPause);
    } while (Clock::now() < deadline);
    return false;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A start sends its line at once; one that does not is not a start of the portal.
        QTimer::singleShot(kReadTimeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        const auto read = [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxMessage) socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(kMaxMessage).trimmed();
            socket->disconnectFromServer();
            if (line != kActivate && !line.startsWith(QByteArray(kActivate) + ' ')) return;
            activate(line.mid(sizeof kActivate).trimmed());
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        if (socket->bytesAvailable() > 0) read();
    }
}

void SingleInstance::activate(const QByteArray& token) {
    if (collapse_->isActive()) {
        waiting_ = token;
        return;
    }
    collapse_->start();
    Q_EMIT activationRequested(token);
}

QByteArray StartupActivationToken() {
    QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    if (token.isEmpty()) token = qgetenv("DESKTOP_STARTUP_ID");
    return token;
}

std::optional<std::uint32_t> StartupIdTime(const QByteArray& startupId) {
    const qsizetype at = startupId.lastIndexOf("_TIME");
    if (at < 0) return std::nullopt;
    bool ok = false;
    const std::uint32_t time = startupId.mid(at + 5).toUInt(&ok);
    if (!ok) return std::nullopt;
    return time;
}

void ActivatePortalWindow(QWidget* window, const QByteArray& token) {
    if (!window) return;
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    QWidget* target = QApplication::activeModalWidget();
    if (!target) target = window;
    target->raise();
    target->activateWindow();
    if (!token.isEmpty()) ActivateWithStartupId(target, token);
}

}  // namespace quorin
