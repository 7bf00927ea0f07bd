// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <span>
#include <vector>

class QWebEnginePage;

namespace quorin {

// Which of a window's pages is heard: at most one at a time.
//   1. the page in view, when it plays sound;
//   2. otherwise the page the user last left while it played sound, while it still does
//      (people listen to the channel while they read the programme guide);
//   3. otherwise, nothing playing, the page heard before stays heard (the desktop's media
//      controls keep acting on it), or the page in view when none was.
// Pages are numbered; -1 is none. `shown` is the page in view, `left` the page the user last
// left while it played sound, `before` the page heard until now, `audible[i]` whether page i
// plays sound (muted or not).
int PickHeardPage(int shown, int left, int before, std::span<const bool> audible);

// Which of `pages` pages are muted once `heard` is picked: every page but the heard one, and
// all of them while the window's sound is off.
std::vector<bool> MutedPages(std::size_t pages, int heard, bool soundOff);

// Applies PickHeardPage to the pages of one window: every page but the heard one is muted
// (QWebEnginePage::setAudioMuted, whatever the page does with its own elements), and the
// choice is made again whenever a page starts or stops sounding or another page comes into
// view. A page is in view while it is visible (its view is shown, its window not minimised).
// The window's sound can be turned off: then every page is muted, and the page picked is heard
// again once it is turned back on.
class HeardPage : public QObject {
    Q_OBJECT
  public:
    explicit HeardPage(QObject* parent = nullptr);

    // Watches the page until it is deleted.
    void addPage(QWebEnginePage* page);
    // The page being heard; null before any page was in view or played.
    QWebEnginePage* heardPage() const;

    // The window's sound off (every page muted, whichever is picked) or back on. The page heard
    // is still picked meanwhile: the desktop's media controls act on it.
    void setSoundOff(bool off);
    bool soundOff() const { return soundOff_; }

  Q_SIGNALS:
    void heardPageChanged(QWebEnginePage* page);
    void soundOffChanged(bool off);

  private:
    void visibilityChanged(QWebEnginePage* page, bool visible);
    void update();
    int indexOf(const QWebEnginePage* page) const;

    std::vector<QPointer<QWebEnginePage>> pages_;
    QPointer<QWebEnginePage> shown_;
    QPointer<QWebEnginePage> left_;
    QPointer<QWebEnginePage> heard_;
    bool soundOff_ = false;
};

}  // namespace quorin
