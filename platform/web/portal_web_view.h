// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <chrono>
#include <functional>
#include "platform/web/crash_streak.h"
#include "platform/web/hand_off.h"
#include "platform/web/page_dialogs.h"
#include "platform/web/site_bounds.h"
#include "platform/web/stderr_pace.h"

class QWebEngineProfile;

namespace quorin {

class PageMedia;
class PageStream;

// How a page asks to go somewhere.
enum class LinkKind {
    Navigation,       // the page itself goes there within the site, or the program loads it
    FrameNavigation,  // a frame inside the page goes there
    LeaveByLink,      // the page itself goes to another site by a link, or by a script's
                      // location (the engine tells the two apart no better)
    LeaveOtherwise,   // the page itself goes to another site otherwise: a redirect (the server's,
                      // a refresh, location.replace), a form, history
    NewWindow,        // a target=_blank link or window.open, from something the user did
    UnaskedWindow,    // window.open with no user action behind it (a pop-up)
    Download,         // the answer is a file to save
};

// Where it goes: the view loads it, the desktop's browser (or mail program) gets it, or nothing
// happens. Only http and https pages are ever shown; mailto goes to the mail program; every
// other scheme (file, data, javascript, qrc, chrome, view-source, ftp, blob, ws, ...) is refused.
enum class LinkRoute { StayInView, OpenInBrowser, Refuse };

LinkRoute RouteLink(const QUrl& url, LinkKind kind);

// What a move of a page's main frame to `url` is, the engine's `type` of it given: within the
// site's hosts, a navigation; to another site, a link's or another way's; what the program
// loads itself (TypedNavigation) is always a navigation. Addresses of other schemes than the
// web's are left to RouteLink as navigations.
LinkKind MainFrameLinkKind(const QUrl& url, QWebEnginePage::NavigationType type,
                           const SiteHosts& site);

// Downloads never reach the disk: each download of `profile` is cancelled and its address
// given to the browser (RouteLink), for as long as `context` lives. Once per profile.
void RouteDownloadsToBrowser(QWebEngineProfile* profile, QObject* context);

// A web view of the portal. Pages stay on the web, and on the site (`site`, see SiteHosts):
// a person's click to another site, links to other windows and downloads go to the desktop's
// browser, a page's move to another site that no click asked for is refused (a line on
// standard error, StderrPace), local and internal schemes are refused, no page or download is saved
// to disk (downloads are cancelled, the context menu has no save entries). A renderer that
// crashes or is killed is reloaded, unless the page crashes at every load (CrashStreak). Media
// start without a gesture, but not before the view is first shown; the web room (WebRoom)
// decides which page is heard and which is frozen, and its stage (PageStage) where the view is
// shown (full screen included).
class PortalWebView : public QWebEngineView {
    Q_OBJECT
  public:
    PortalWebView(QWebEngineProfile* profile, SiteHosts site, QWidget* parent = nullptr);
    ~PortalWebView() override;

    // The page's media, as the portal sees and drives it.
    PageMedia* media() const { return media_; }
    // The stream the page plays, as far as its requests told it.
    PageStream* stream() const { return stream_; }

    // What the page's own dialogs say of their own (PageDialogs).
    void setDialogTexts(const PageWords& words);

    // Hands a download or an address of another scheme (mailto) to the desktop, if the page is
    // in sight, a person clicked or typed in it just before, that input has not allowed a
    // hand-off already and nothing was handed over just before (HandOffGate); otherwise drops
    // it with a line on standard error (paced, StderrPace). A mailto address keeps only its
    // recipients, subject and body.
    void handOff(const QUrl& url);

    // A new window the page asks for (a target=_blank link, window.open): a web page goes to
    // the browser on handOff's terms, a mailto address as handOff's; `personAsked` false (the
    // engine's word that no click or key of the frame that asks is behind it) and any other
    // address are refused, with a line as handOff's.
    void openNewWindow(const QUrl& url, bool personAsked);

    // The context menu gains an entry `text` that calls `open` (the program's own menu).
    void setProgramMenuEntry(QString text, std::function<void()> open);
    // The context menu gains an entry `text`, checked while `isOpen` says so, that calls
    // `toggle` (the live page's mini player, MiniPlayer). Empty functions take it away.
    void setMiniPlayerEntry(QString text, std::function<void()> toggle,
                            std::function<bool()> isOpen);

    // A renderer that ends abnormally is reloaded after kReloadDelay, unless that was the
    // CrashStreak::kInARow-th crash of the page in a row: then the view stays empty until a
    // person loads the page again (PageRecovery's notice says so over it, F5 reloads it).
    static constexpr std::chrono::milliseconds kReloadDelay{500};

    // Whether the page's renderer ended abnormally and no load has started since: the view
    // is about to load it again, or it is left crashed for a person to load.
    bool crashed() const { return crashes_.down(); }

  Q_SIGNALS:
    // The page's renderer ended abnormally. `reloading`: the view loads the page again after
    // kReloadDelay; otherwise the page is left crashed, and only a person loads it again.
    void rendererCrashed(bool reloading);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void toggleMiniPlayer();
    void recoverFromCrash();
    // Whether something may go to the desktop now (handOff's terms); one that may uses up the
    // person's input behind it.
    bool mayHandOff();

    CrashStreak crashes_;
    QString programMenuText_;
    PageDialogs* dialogs_ = nullptr;  // the page's
    std::function<void()> openProgramMenu_;
    QString miniPlayerText_;
    std::function<void()> toggleMiniPlayer_;
    std::function<bool()> miniPlayerOpen_;
    PageMedia* media_ = nullptr;
    PageStream* stream_ = nullptr;
    HandOffGate handOffs_;
    StderrPace* refusals_ = nullptr;  // the page's
};

}  // namespace quorin
