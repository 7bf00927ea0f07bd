// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <functional>

#include "app/product.h"

namespace quorin {

class HeardMedia;

// The desktop's media controls (media keys, the media applet, the lock screen) over the
// session bus, as an MPRIS 2 player: `org.mpris.MediaPlayer2.quorin-tv` (or, when another
// portal on the same bus holds that name, `...quorin-tv.instance<pid>`) at
// /org/mpris/MediaPlayer2. It follows the page being heard (HeardMedia): its playback, volume
// and title, and acts on its media; Stop pauses, as a live channel has
// nothing to rewind. Raise brings the portal up; the portal is only left through its exit
// confirmation, so it can't be told to quit.
//
// Without a session bus, or when the bus refuses both names, there are no media controls and
// the portal runs as it does without them; one line on standard error says so.
class MediaControls : public QObject {
    Q_OBJECT
  public:
    static constexpr char kServiceName[] = "org.mpris.MediaPlayer2." QUORIN_APP_ID;
    static constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";
    // The bus hears of a change at most this often, whatever the page does (a page can change
    // its title, or play and pause, in a loop): what changed meanwhile goes out together, as it
    // is when it goes. A change after a quiet while goes out at once, any other within this
    // time, so the last change of a burst always arrives.
    static constexpr std::chrono::milliseconds kAnnounceEvery{250};
    // The title shown is one line of at most this many characters.
    static constexpr qsizetype kTitleCharacters = 100;

    // `heard` outlives the controls.
    MediaControls(HeardMedia& heard, std::function<void()> raise,
                  QDBusConnection bus = QDBusConnection::sessionBus());
    ~MediaControls() override;

    // The name taken on the bus; empty when the controls are off.
    QString serviceName() const { return serviceName_; }

    // What the adaptors show and do; public for them only.
    QString playbackStatus() const;
    double volume() const;
    QVariantMap metadata() const;
    void play();
    void pause();
    void playPause();
    void setVolume(double volume);
    void raise();

  private:
    void scheduleAnnounce();
    void announce();

    HeardMedia& heard_;
    std::function<void()> raise_;
    QDBusConnection bus_;
    QString serviceName_;
    // What the bus was last told, so that only changes are announced.
    QTimer announceTimer_;
    std::chrono::steady_clock::time_point lastAnnounce_{};
    QString announcedStatus_;
    bool statusMoved_ = false;  // the status changed since it was last told
    double announcedVolume_ = -1;
    QVariantMap announcedMetadata_;
};

}  // namespace quorin
