// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

class QLocalServer;
class QWidget;

namespace quorin {

// One portal per user and display. The first start holds a lock file and listens on a local
// socket beside it in the user's runtime folder; a later start finds the lock held, hands over
// through the socket (with the desktop's activation token, where there is one) and ends. The
// lock of a portal that crashed is stale (its process is gone): the next start takes it over
// and replaces the socket the crashed one left.
//
// claim() needs no QApplication and makes no window, so a later start ends quickly; the first
// calls serve() once the application exists.
class SingleInstance final : public QObject {
    Q_OBJECT
  public:
    enum class Role {
        First,       // this process listens: it is the portal
        HandedOver,  // another portal took over: this process ends with 0
        Alone,       // no socket could be had: this process runs as the portal, unreachable
    };

    // A later start waits this long for the first to take over before it runs by itself.
    static constexpr std::chrono::milliseconds kHandOverTimeout{700};

    // The socket's path: "<runtime folder>/quorin-tv-<user>-<display>.socket", the display
    // being WAYLAND_DISPLAY or DISPLAY (an X display's screen number left off).
    static QString DefaultSocketPath();

    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and listens, or hands over to the portal that holds it. The token goes
    // with the handing over; the first portal receives it in activationRequested().
    Role claim(const QByteArray& activationToken);
    // Starts answering later starts; after a claim() that made this process First.
    void serve();

    QString socketPath() const { return socketPath_; }

  Q_SIGNALS:
    // Another start asked for the portal; `token` is its desktop's activation token or empty.
    void activationRequested(const QByteArray& token);

  private:
    bool handOver(const QByteArray& activationToken);
    void acceptConnections();

    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    int listening_ = -1;  // the socket claim() listens on, until serve() gives it to server_
    QLocalServer* server_ = nullptr;
};

// The desktop's activation token this process was started with: XDG_ACTIVATION_TOKEN
// (Wayland) or DESKTOP_STARTUP_ID (X11), empty when there is none.
QByteArray StartupActivationToken();

// Brings the portal's window up for a start that handed over: restored if minimised, raised
// and activated (the modal dialog on top of it, when one is open). On X11 the token, a startup
// id, ends the desktop's launch feedback and lends its time stamp to the activation.
void ActivatePortalWindow(QWidget* window, const QByteArray& token);

// The X server time stamp of a startup id ("..._TIME<time>"), when it has one.
std::optional<std::uint32_t> StartupIdTime(const QByteArray& startupId);

}  // namespace quorin
