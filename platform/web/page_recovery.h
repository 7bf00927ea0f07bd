// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWebEngineLoadingInfo>

#include "platform/web/page_words.h"

class QLabel;
class QPushButton;
class QWidget;

namespace quorin {

class PortalWebView;
class RetryTimer;

// Whether a page's main load failed for want of a network or a working site, so that loading
// it again later may succeed: the connection was refused, failed, reset, closed or timed out,
// the name was not resolved, the address or the internet was unreachable, the network changed,
// the answer was empty, or the site answered with a 5xx status. A certificate, a refused
// scheme, a 4xx status or a load the user stopped are not.
bool IsNetworkFailure(QWebEngineLoadingInfo::ErrorDomain domain, int errorCode);

// Loads a view's page again by itself when its main load failed for want of a network
// (IsNetworkFailure): after the growing delays of RetryTimer, or at once when retryNow() is
// called (the network is back). Meanwhile a notice over the view says, in the words of
// `words`, that the page will be loaded again and when, with a button to try now. The page is
// reloaded in place: its address and history stay as they are. A page that loaded is never
// reloaded, and a page the user (or the page) takes elsewhere is left there: a new load drops the
// waiting try.
//
// A page that the view leaves crashed (its renderer crashed at every load: PortalWebView,
// CrashStreak) shows the same notice, saying in the words of `words` that the page crashed,
// with a button that reloads it. Nothing loads such a page by itself, the network's return
// included: only a person, by the button or the portal's keys (F5). Any load of the page takes
// the notice away.
class PageRecovery : public QObject {
    Q_OBJECT
  public:
    // Watches `view` for as long as it lives (the recovery is its child).
    PageRecovery(PortalWebView* view, const PageWords& words);

    // The notice shown over the view while the page waits to be loaded again.
    QWidget* notice() const { return notice_; }
    // Loads the page again now, as the notice's button does; nothing when no try waits (a page
    // left crashed waits for a person).
    void retryNow();

    static constexpr char kNoticeName[] = "pageRetryNotice";
    static constexpr char kRetryNowName[] = "pageRetryNow";

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void loadingChanged(const QWebEngineLoadingInfo& info);
    void rendererCrashed(bool reloading);
    void buttonClicked();
    void reload();
    void showNotice();
    void updateNotice();

    PortalWebView* view_;
    QString waiting_;  // "%1": the seconds left
    QString reconnecting_;
    QString retryCaption_;
    QString crashedMessage_;
    QString reloadCaption_;
    RetryTimer* retry_;
    QWidget* notice_;
    QLabel* message_;
    QPushButton* button_;
    QTimer countdown_;
    bool ownReload_ = false;   // the next load start is the reload made here
    bool reloading_ = false;   // a reload made here is under way
    bool showsCrash_ = false;  // the notice says the page crashed, until a load starts
};

}  // namespace quorin
