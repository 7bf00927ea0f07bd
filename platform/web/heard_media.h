// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

#include "platform/web/page_media_state.h"

namespace quorin {

// The media of the page being heard, as the desktop sees and drives it: all the desktop's
// media controls know of the web pages. The web room provides it (WebRoom::heardMedia).
class HeardMedia : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // The heard page's number: its tab's, from 1 (a view made without a tab: its place in the
    // order the room made them); 0 while no page is heard.
    virtual int page() const = 0;
    virtual QString title() const = 0;         // the heard page's title
    virtual PageMediaState state() const = 0;  // Stopped while no page is heard
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setVolume(double volume) = 0;  // clamped to 0..1

  Q_SIGNALS:
    // Another page is heard, or the heard page's title or media changed.
    void changed();
};

}  // namespace quorin
