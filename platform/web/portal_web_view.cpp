// SPDX-License-Identifier: MIT
#include "platform/web/portal_web_view.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineDownloadRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QtGlobal>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QWebEnginePermission>
#endif

#include "app/product.h"
#include "platform/web/hand_off.h"
#include "platform/web/key_table.h"
#include "platform/web/page_dialogs.h"
#include "platform/web/page_media.h"
#include "platform/web/page_script.h"
#include "platform/web/page_stream.h"
#include "platform/web/page_surface.h"

namespace quorin {

LinkRoute RouteLink(const QUrl& url, LinkKind kind) {
    const QString scheme = url.scheme().toLower();
    const bool web = IsWebAddress(url);
    const bool mail = url.isValid() && scheme == u"mailto";
    // Frames start out empty or with inline content; neither leaves the page.
    const bool emptyFrame =
        url.isValid() && scheme == u"about" && (url.path() == u"blank" || url.path() == u"srcdoc");
    switch (kind) {
        case LinkKind::Navigation:
            return web    ? LinkRoute::StayInView
                   : mail ? LinkRoute::OpenInBrowser
                          : LinkRoute::Refuse;
        case LinkKind::FrameNavigation:
            return web || emptyFrame ? LinkRoute::StayInView : LinkRoute::Refuse;
        case LinkKind::LeaveByLink:
        case LinkKind::NewWindow:
            return web || mail ? LinkRoute::OpenInBrowser : LinkRoute::Refuse;
        case LinkKind::LeaveOtherwise:
        case LinkKind::UnaskedWindow:
            return LinkRoute::Refuse;
        case LinkKind::Download:
            return web ? LinkRoute::OpenInBrowser : LinkRoute::Refuse;
    }
    return LinkRoute::Refuse;
}

LinkKind MainFrameLinkKind(const QUrl& url, QWebEnginePage::NavigationType type,
                           const SiteHosts& site) {
    if (!IsWebScheme(url) || site.contains(url) || type == QWebEnginePage::NavigationTypeTyped)
        return LinkKind::Navigation;
    return type == QWebEnginePage::NavigationTypeLinkClicked ? LinkKind::LeaveByLink
                                                             : LinkKind::LeaveOtherwise;
}

namespace {

// Where a page's request to leave it goes: downloads, links to another site and the other
// schemes reach the desktop only through the view's HandOffGate (new windows go the same way,
// PortalWebView::openNewWindow).
void Follow(QWebEnginePage* page, const QUrl& url, LinkKind kind) {
    if (RouteLink(url, kind) != LinkRoute::OpenInBrowser) return;
    if (auto* view = page ? qobject_cast<PortalWebView*>(page->parent()) : nullptr)
        view->handOff(url);
}

// What a line on standard error names of an address a page asked for: its host, or the scheme
// of one without a host; never the whole address, which the page wrote.
std::string Named(const QUrl& url) {
    return (url.host().isEmpty() ? url.scheme().toLower() + u':' : url.host()).toStdString();
}

class PortalWebPage final : public QWebEnginePage {
  public:
    PortalWebPage(QWebEngineProfile* profile, SiteHosts site, QObject* parent)
        : QWebEnginePage(profile, parent), site_(std::move(site)) {
        settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
        // A PDF would be shown by the engine's own viewer; as a download it goes to the browser.
        settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        // The live channel starts by itself, with sound. The engine keeps the browser's rule
        // (sound needs a gesture) unless the attribute is set. Pages never shown stay silent
        // (HoldMediaUntilShownScript), and only one page is heard (HeardPage).
        settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
        scripts().insert(HoldMediaUntilShownScript());
        setBackgroundColor(Qt::black);
        scripts().insert(PageScript(
            QStringLiteral("quorin-white-canvas"), ScriptText(u"white_canvas.js"),
            {QWebEngineScript::DocumentReady, QWebEngineScript::ApplicationWorld, false}));
        RefuseEveryPermission();
        // The engine does not say which frame asks, but its word that a person asked is the
        // asking frame's own: a click on the page does not count for a frame of another site.
        connect(this, &QWebEnginePage::newWindowRequested, this,
                [this](QWebEngineNewWindowRequest& request) {
                    if (auto* view = qobject_cast<PortalWebView*>(this->parent()))
                        view->openNewWindow(request.requestedUrl(), request.isUserInitiated());
                });
    }

  private:
    const SiteHosts site_;  // where the page's main frame may go

    // What a page may ask for (notifications, location, camera, microphone, both, the screen,
    // the pointer, the clipboard, the fonts) is refused, and at once: a request left waiting
    // grants nothing, but only by silence, and a later engine may answer otherwise. Qt 6.8
    // asks through QWebEnginePermission (and would keep answers on disk: see WebRoom), earlier
    // Qt through features.
    void RefuseEveryPermission() {
        settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        settings()->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
        settings()->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
        // WebRTC tells pages only the public address, never those of the local network.
        settings()->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        connect(this, &QWebEnginePage::permissionRequested, this,
                [](QWebEnginePermission permission) { permission.deny(); });
#else
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl& origin, Feature feature) {
                    setFeaturePermission(origin, feature, PermissionDeniedByUser);
                });
#endif
    }

  protected:
    // A link to another site goes to the browser when a person clicked just before (the
    // view's HandOffGate: a script's location comes as a link too), else it is dropped with a
    // line of its own.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        const LinkKind kind =
            isMainFrame ? MainFrameLinkKind(url, type, site_) : LinkKind::FrameNavigation;
        const LinkRoute route = RouteLink(url, kind);
        if (route == LinkRoute::OpenInBrowser) Follow(this, url, kind);
        if (kind == LinkKind::LeaveOtherwise)
            refusals_.say(RefusalLine::Move, "refused a page's move to another site (" +
                                                 Named(url) + ") that no click asked for");
        return route == LinkRoute::StayInView;
    }

    // A new window is never made here: newWindowRequested has sent it to the browser or refused it.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

    // The page's dialogs are modal to the page alone, in the portal's skin (PageDialogs).
    void javaScriptAlert(const QUrl& origin, const QString& message) override {
        dialogs_->alert(origin, message);
    }
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override {
        return dialogs_->confirm(origin, message);
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& value,
                          QString* result) override {
        return dialogs_->prompt(origin, message, value, result);
    }

  public:
    PageDialogs* dialogs() const { return dialogs_; }
    // The lines of what the page was refused, and of what its view refused it.
    StderrPace* refusals() { return &refusals_; }

  private:
    PageDialogs* dialogs_ = new PageDialogs(this);
    StderrPace refusals_;
};

}  // namespace

void RouteDownloadsToBrowser(QWebEngineProfile* profile, QObject* context) {
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, context,
                     [](QWebEngineDownloadRequest* download) {
                         const QUrl url = download->url();
                         download->cancel();
                         Follow(download->page(), url, LinkKind::Download);
                     });
}

PortalWebView::PortalWebView(QWebEngineProfile* profile, SiteHosts site, QWidget* parent)
    : QWebEngineView(parent) {
    auto* page = new PortalWebPage(profile, std::move(site), this);
    // The desktop's media controls and the stalled channel's reload see the media of every
    // frame through it.
    media_ = new PageMedia(page);
    // What it plays, as a television or the desktop's player could take it.
    stream_ = new PageStream(page);
    dialogs_ = page->dialogs();
    refusals_ = page->refusals();
    setPage(page);
    setContextMenuPolicy(Qt::DefaultContextMenu);  // our menu, see contextMenuEvent
    // A person's clicks and keys reach the page's surface: the hand-offs wait for them.
    new PageSurfaceWatch(this, this);
    connect(page, &QWebEnginePage::visibleChanged, this, [this](bool visible) {
        if (!visible) handOffs_.leftSight();
    });

    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus) recoverFromCrash();
            });
    // Connected before any other part's (the recoveries are made after the view), so that
    // they see the page up again when they hear of the load.
    connect(page, &QWebEnginePage::loadStarted, this,
            [this] { crashes_.loadStarted(CrashStreak::Clock::now()); });
}

void PortalWebView::setDialogTexts(const PageWords& words) {
    dialogs_->setTexts(words);
}

bool PortalWebView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        // The program never clicks or types into its pages: these come from a person.
        case QEvent::MouseButtonPress:
            handOffs_.input(HandOffGate::Clock::now());
            break;
        case QEvent::KeyPress:
            handOffs_.input(HandOffGate::Clock::now(),
                            static_cast<QKeyEvent*>(event)->isAutoRepeat()
                                ? HandOffGate::Input::Repeat
                                : HandOffGate::Input::Fresh);
            break;
        default:
            break;
    }
    return QWebEngineView::eventFilter(watched, event);
}

bool PortalWebView::mayHandOff() {
    // Out of sight the page has nobody before it: the key that sent it away (Ctrl+Tab) was
    // meant for the portal, not for it.
    return page()->isVisible() && handOffs_.pass(HandOffGate::Clock::now());
}

void PortalWebView::handOff(const QUrl& url) {
    if (!mayHandOff()) {
        refusals_->say(RefusalLine::HandOff,
                       "dropped a page's hand-off of a " + url.scheme().toLower().toStdString() +
                           ": address to the desktop that no click asked for just before");
        return;
    }
    QDesktopServices::openUrl(url.scheme().toLower() == u"mailto" ? PlainMailto(url) : url);
}

void PortalWebView::openNewWindow(const QUrl& url, bool personAsked) {
    const bool routed = RouteLink(url, LinkKind::NewWindow) == LinkRoute::OpenInBrowser;
    if (personAsked && routed) {
        if (!IsWebScheme(url)) {
            handOff(url);  // mailto, as from a link
            return;
        }
        if (mayHandOff()) {
            QDesktopServices::openUrl(url);
            return;
        }
    }
    refusals_->say(RefusalLine::PopUp,
                   "refused a page's pop-up (" + Named(url) + ")" +
                       (routed ? " that no click or key asked for just before" : ""));
}

PortalWebView::~PortalWebView() = default;

void PortalWebView::contextMenuEvent(QContextMenuEvent* event) {
    // Only moving about and the clipboard: nothing that saves, opens or inspects.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("webViewMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Moving about shows its keys beside the engine's (translated) texts.
    const auto keyed = [&](QWebEnginePage::WebAction webAction, PageKeyAction key) {
        QAction* action = pageAction(webAction);
        QAction* entry = menu->addAction(action->text() + u'\t' +
                                         ShownKey(key).toString(QKeySequence::NativeText));
        entry->setEnabled(action->isEnabled());
        connect(entry, &QAction::triggered, action, &QAction::trigger);
    };
    keyed(QWebEnginePage::Back, PageKeyAction::Back);
    keyed(QWebEnginePage::Forward, PageKeyAction::Forward);
    keyed(QWebEnginePage::Reload, PageKeyAction::Reload);
    menu->addSeparator();
    const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
    if (request && request->isContentEditable()) {
        menu->addAction(pageAction(QWebEnginePage::Cut));
        menu->addAction(pageAction(QWebEnginePage::Copy));
        menu->addAction(pageAction(QWebEnginePage::Paste));
        menu->addAction(pageAction(QWebEnginePage::SelectAll));
    } else {
        menu->addAction(pageAction(QWebEnginePage::Copy));
    }
    if (toggleMiniPlayer_) {
        menu->addSeparator();
        QAction* mini =
            menu->addAction(miniPlayerText_ + u'\t' +
                            ShownKey(PageKeyAction::MiniPlayer).toString(QKeySequence::NativeText));
        mini->setObjectName(QStringLiteral("miniPlayerEntry"));
        mini->setCheckable(true);
        mini->setChecked(miniPlayerOpen_ && miniPlayerOpen_());
        // Once this menu has closed: the view moves to another window.
        connect(mini, &QAction::triggered, this, [this] {
            QMetaObject::invokeMethod(this, &PortalWebView::toggleMiniPlayer, Qt::QueuedConnection);
        });
    }
    if (openProgramMenu_) {
        menu->addSeparator();
        QAction* program = menu->addAction(programMenuText_);
        program->setObjectName(QStringLiteral("programMenuEntry"));
        // Once this menu has closed: the program's menu opens in its own place.
        connect(program, &QAction::triggered, this, [this] {
            QMetaObject::invokeMethod(this, [this] { openProgramMenu_(); }, Qt::QueuedConnection);
        });
    }
    menu->popup(event->globalPos());
}

void PortalWebView::setProgramMenuEntry(QString text, std::function<void()> open) {
    programMenuText_ = std::move(text);
    openProgramMenu_ = std::move(open);
}

void PortalWebView::setMiniPlayerEntry(QString text, std::function<void()> toggle,
                                       std::function<bool()> isOpen) {
    miniPlayerText_ = std::move(text);
    toggleMiniPlayer_ = std::move(toggle);
    miniPlayerOpen_ = std::move(isOpen);
}

void PortalWebView::toggleMiniPlayer() {
    if (toggleMiniPlayer_) toggleMiniPlayer_();
}

void PortalWebView::recoverFromCrash() {
    if (crashes_.crashed(CrashStreak::Clock::now())) {
        // Unless a person has loaded the page meanwhile.
        QTimer::singleShot(kReloadDelay, this, [this] {
            if (crashes_.down()) reload();
        });
        Q_EMIT rendererCrashed(true);
        return;
    }
    std::fprintf(stderr,
                 QUORIN_APP_ID
                 ": a page of %s crashed %zu times in a row: left so until a person reloads it\n",
                 qPrintable(url().host()), CrashStreak::kInARow);
    Q_EMIT rendererCrashed(false);
}

}  // namespace quorin
