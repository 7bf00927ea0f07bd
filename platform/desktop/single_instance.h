// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>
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
// and replaces the socket the crashed one left. Which portal writes the kept web profile is not
// decided here: portals on two displays each hold a lock of their own, so the profile has a
// lock of its own, whatever the display (WebProfile).
//
// A later start that sends nothing is let go after kReadTimeout; activations that come close
// together (a double click on the launcher) are answered once at once and once more, with the
// latest token, kActivationWindow later.
//
// claim() needs no QApplication and makes no window, so a later start ends quickly; the first
// calls serve() once the application exists.
class SingleInstance final : public QObject {
    Q_OBJECT
  public:
    enum class Role {
        First,       // this process holds the lock: it is the portal (reachable, unless its
                     // socket could not be made: then a later start runs Alone)
        HandedOver,  // another portal took over: this process ends with 0
        Alone,       // no lock: this process runs as a portal that no later start reaches
    };

    // A later start waits this long for the first to take over before it runs by itself.
    static constexpr std::chrono::milliseconds kHandOverTimeout{700};
    static constexpr std::chrono::milliseconds kReadTimeout{2000};
    static constexpr std::chrono::milliseconds kActivationWindow{500};

    // The socket's path: "<runtime folder>/quorin-tv-<user>-<display>.socket", the display
    // being WAYLAND_DISPLAY or DISPLAY (an X display's screen number left off). The runtime
    // folder is Qt's (XDG_RUNTIME_DIR, or one Qt makes under /tmp) and only if it is private
    // (PrivateRuntimeFolder); empty when there is none: then nothing is locked.
    static QString DefaultSocketPath();
    // A real folder (not a link), owned by this user, that only this user can enter (0700):
    // another user can't put a lock or socket there for the portal to hand over to.
    static bool PrivateRuntimeFolder(const QString& folder);

    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and listens, or hands over to the portal that holds it. The token goes
    // with the handing over; the first portal receives it in activationRequested(). Alone
    // comes with one line on standard error saying why.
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
    void activate(const QByteArray& token);

    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    int listening_ = -1;  // the socket claim() listens on, until serve() gives it to server_
    QLocalServer* server_ = nullptr;
    QTimer* collapse_ = nullptr;         // runs for kActivationWindow after an activation
    std::optional<QByteArray> waiting_;  // an activation that came while it ran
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
