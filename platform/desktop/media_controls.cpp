// SPDX-License-Identifier: MIT
#include "platform/desktop/media_controls.h"

#include <unistd.h>
#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <cstdio>

#include "app/product.h"
#include "platform/qt/display_text.h"
#include "platform/web/heard_media.h"

namespace quorin {
namespace {

// Puts the heard page's media on the session bus and carries the desktop's commands back to it.
// The constructor must get a bus name before it creates the two adaptors, exports the object and
// connects to HeardMedia; without a name none of that happens. Reads and commands pass through the
// adaptors to MediaControls, which asks or calls HeardMedia. The other way, a change goes through
// scheduleAnnounce() to announce(), which sends only what differs from the values last announced.
constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";
// No page heard: no track, as the interface spells it.
constexpr char kNoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// A page's title as the desktop shows it: one line, cut with an ellipsis.
QString ShownTitle(const QString& title) {
    const QString line = OneLineForDisplay(title).trimmed();
    if (line.size() <= MediaControls::kTitleCharacters) return line;
    // One place is kept for the ellipsis: with the limit of 100, a title of 101 characters becomes
    // its first 99 plus the ellipsis.
    return line.left(MediaControls::kTitleCharacters - 1) + QChar(0x2026);
}

}  // namespace

// org.mpris.MediaPlayer2: the player as an application.
class MprisRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)

  public:
    // The controls are also the QObject parent, so they own the adaptor and controls_ needs no
    // deleting here.
    explicit MprisRoot(MediaControls* controls)
        : QDBusAbstractAdaptor(controls), controls_(controls) {}

    // Leaving goes through the exit confirmation, never through the bus.
    bool canQuit() const { return false; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral(QUORIN_PRODUCT_TITLE); }
    QString desktopEntry() const { return QStringLiteral(QUORIN_APP_ID); }
    // Serves both the URI schemes and the MIME types: OpenUri() on the player does nothing, so
    // none are offered.
    QStringList none() const { return {}; }

  public Q_SLOTS:
    void Raise() { controls_->raise(); }
    void Quit() {}

  private:
    MediaControls* controls_;
};

// org.mpris.MediaPlayer2.Player: the heard page's media. A live channel has no track list, no
// seeking and no position to speak of.
class MprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ one)
    Q_PROPERTY(double MinimumRate READ one)
    Q_PROPERTY(double MaximumRate READ one)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ no)
    Q_PROPERTY(bool CanGoPrevious READ no)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanControl READ yes)

  public:
    explicit MprisPlayer(MediaControls* controls)
        : QDBusAbstractAdaptor(controls), controls_(controls) {}

    QString playbackStatus() const { return controls_->playbackStatus(); }
    QVariantMap metadata() const { return controls_->metadata(); }
    double volume() const { return controls_->volume(); }
    void setVolume(double volume) { controls_->setVolume(volume); }
    // Rate and both its limits read this; equal limits tell the desktop that the speed can't be
    // changed.
    double one() const { return 1.0; }
    qlonglong position() const { return 0; }
    bool yes() const { return true; }
    bool no() const { return false; }

  public Q_SLOTS:
    void Play() { controls_->play(); }
    void Pause() { controls_->pause(); }
    void PlayPause() { controls_->playPause(); }
    // Nothing to rewind on a live channel: it pauses.
    void Stop() { controls_->pause(); }
    // The interface calls for these methods, so they exist and do nothing, in line with CanGoNext,
    // CanGoPrevious and CanSeek, which are false.
    void Next() {}
    void Previous() {}
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}

  Q_SIGNALS:
    void Seeked(qlonglong position);

  private:
    MediaControls* controls_;
};

MediaControls::MediaControls(HeardMedia& heard, std::function<void()> raise, QDBusConnection bus)
    : heard_(heard), raise_(std::move(raise)), bus_(std::move(bus)) {
    if (!bus_.isConnected()) {
        std::fputs(QUORIN_APP_ID ": no session bus; the desktop's media controls are off\n",
                   stderr);
        return;
    }
    // A second portal on the same bus (another display) takes a name of its own.
    const QString names[] = {
        QLatin1String(kServiceName),
        QStringLiteral("%1.instance%2").arg(QLatin1String(kServiceName)).arg(::getpid())};
    for (const QString& name : names) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            bus_.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                              QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            serviceName_ = name;
            break;
        }
    }
    if (serviceName_.isEmpty()) {
        std::fprintf(stderr,
                     QUORIN_APP_ID
                     ": the session bus refused the name %s; the desktop's media "
                     "controls are off\n",
                     kServiceName);
        return;
    }
    new MprisRoot(this);
    new MprisPlayer(this);
    bus_.registerObject(QLatin1String(kObjectPath), this, QDBusConnection::ExportAdaptors);
    announceTimer_.setSingleShot(true);
    // A coarse timer may fire up to a twentieth early, which would let more than one
    // announcement a kAnnounceEvery through.
    announceTimer_.setTimerType(Qt::PreciseTimer);
    connect(&announceTimer_, &QTimer::timeout, this, &MediaControls::announce);
    connect(&heard_, &HeardMedia::changed, this, &MediaControls::scheduleAnnounce);
    announce();
}

MediaControls::~MediaControls() {
    // An empty name means the constructor returned before registering the object, so there is
    // nothing to undo.
    if (serviceName_.isEmpty()) return;
    bus_.unregisterObject(QLatin1String(kObjectPath));
    bus_.unregisterService(serviceName_);
}

QString MediaControls::playbackStatus() const {
    switch (heard_.state().playback) {
        case PageMediaState::Playback::Playing:
            return QStringLiteral("Playing");
        case PageMediaState::Playback::Paused:
            return QStringLiteral("Paused");
        case PageMediaState::Playback::Stopped:
            break;
    }
    // Stopped shares this return with a value outside the enumeration. The strings are the ones
    // MPRIS defines, and playPause() compares against them too.
    return QStringLiteral("Stopped");
}

double MediaControls::volume() const {
    return heard_.state().volume;
}

QVariantMap MediaControls::metadata() const {
    // Page number 0 stands for no page heard; the map then holds the track id alone, without a
    // title.
    if (heard_.page() == 0) {
        return {{QStringLiteral("mpris:trackid"),
                 QVariant::fromValue(QDBusObjectPath(QLatin1String(kNoTrack)))}};
    }
    // One track per page, named after its number.
    return {{QStringLiteral("mpris:trackid"),
             QVariant::fromValue(
                 QDBusObjectPath(QStringLiteral("/tv/quorin/page%1").arg(heard_.page())))},
            {QStringLiteral("xesam:title"), ShownTitle(heard_.title())}};
}

void MediaControls::play() {
    heard_.play();
}

void MediaControls::pause() {
    heard_.pause();
}

void MediaControls::playPause() {
    // Stopped counts like paused here: both start playing.
    if (playbackStatus() == u"Playing")
        pause();
    else
        play();
}

void MediaControls::setVolume(double volume) {
    heard_.setVolume(volume);
}

void MediaControls::raise() {
    // An empty function is accepted and makes this a no-op; calling it unchecked would throw.
    if (raise_) raise_();
}

// A change goes out at once after a quiet while; when changes come closer, kAnnounceEvery
// after the last announcement, with whatever else changed meanwhile. Playing or paused too: a
// page plays and pauses its media as freely as it names itself, and can do either in a loop.
void MediaControls::scheduleAnnounce() {
    // A status that changes and comes back before it goes out is still told: a desktop that
    // asked for it meanwhile (Properties.Get) saw the other one.
    if (playbackStatus() != announcedStatus_) statusMoved_ = true;
    const auto since = std::chrono::steady_clock::now() - lastAnnounce_;
    if (since >= kAnnounceEvery) {
        announceTimer_.stop();
        announce();
        return;
    }
    if (!announceTimer_.isActive())
        announceTimer_.start(std::chrono::ceil<std::chrono::milliseconds>(kAnnounceEvery - since));
}

// PropertiesChanged with what changed since the last time. A look that finds nothing new
// (a page back where it was) sends nothing, and the next change need not wait for it.
void MediaControls::announce() {
    QVariantMap changed;
    if (const QString status = playbackStatus(); status != announcedStatus_ || statusMoved_) {
        announcedStatus_ = status;
        changed.insert(QStringLiteral("PlaybackStatus"), status);
    }
    statusMoved_ = false;
    if (const double now = volume(); now != announcedVolume_) {
        announcedVolume_ = now;
        changed.insert(QStringLiteral("Volume"), now);
    }
    if (const QVariantMap now = metadata(); now != announcedMetadata_) {
        announcedMetadata_ = now;
        changed.insert(QStringLiteral("Metadata"), now);
    }
    if (changed.isEmpty() || serviceName_.isEmpty()) return;
    lastAnnounce_ = std::chrono::steady_clock::now();
    QDBusMessage signal = QDBusMessage::createSignal(
        QLatin1String(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    signal << QLatin1String(kPlayerInterface) << changed << QStringList();
    bus_.send(signal);
}

}  // namespace quorin

#include "media_controls.moc"
