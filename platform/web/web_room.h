// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "app/page_texts.h"
#include "platform/qt/web_pages.h"
#include "platform/web/heard_page.h"
#include "platform/web/page_lifecycle.h"
#include "platform/web/page_stage.h"
#include "platform/web/site_bounds.h"

class QWebEngineProfile;

namespace quorin {

class HeardMedia;
class PageRecovery;
class PortalWebView;

// A view the room made, and the number of its tab (from 1).
struct RoomView {
    QPointer<PortalWebView> view;
    int page = 0;
};

// The web behaviour of the portal's window, built in one place and handed what it needs: the
// profile its pages use, the site's hosts they keep to, the words of its notices. It makes the
// pages (PortalWebView) and owns what they share: which page is heard (HeardPage), which is
// kept active or frozen (PageLifecycle), where each is shown (PageStage: its tab, full screen,
// the live page's mini player), each page's recovery after a failed load (PageRecovery) and
// after a stalled channel (ChannelRecovery), the keys (PortalKeyFilter), and the heard page's
// media as the desktop sees it (HeardMedia). It outlives the pages it makes.
class WebRoom final : public QObject, public WebPages {
    Q_OBJECT
  public:
    // `profile` null: a profile that keeps nothing on disk, taken when the first page is made,
    // so that a room alone starts nothing of the web engine. The room hands the profile's
    // downloads to the browser and keeps its cookies to their sites: one room per profile.
    // `site`: the hosts the pages' main frames keep to (SiteHostsOf the portal's window).
    WebRoom(QWebEngineProfile* profile, SiteHosts site, const PageTexts& texts,
            QObject* parent = nullptr);
    ~WebRoom() override;

    // A page of the room on `parent`, loading nothing yet: heard and kept as every page is,
    // without the recoveries. The first page made so is the live page (the mini player's),
    // unless makePage has made that already.
    PortalWebView* makeView(QWidget* parent);

    // WebPages: a page with both recoveries, loading the control's address. The page on the
    // tab control's first page (直播窗口) is the live page, the mini player's.
    QWidget* makePage(const ControlDefinition& control, QWidget* parent) override;
    void attachKeys(QWidget* window, SkinTabControl* tabs, std::function<void()> openProgramMenu,
                    QString programMenuText) override;

    HeardPage& heard() { return heard_; }
    HeardMedia& heardMedia() { return *heardMedia_; }
    PageStage& stage() { return stage_; }
    // The live page's mini player: null until the room has made the live page.
    MiniPlayer* miniPlayer() const { return stage_.miniPlayer(); }

  public Q_SLOTS:
    // The network is back: every page waiting to be loaded again is loaded now.
    void reloadWaitingPages();
    // Every page back in its tab (out of full screen and the mini player), the portal's window
    // shown: before the portal is brought up from outside (a second start of the program, the
    // desktop's media controls).
    void bringPagesHome();

  private:
    QWebEngineProfile* profile();
    PortalWebView* addView(QWidget* parent, bool live, int pageNumber);

    QPointer<QWebEngineProfile> profile_;  // the profile may go first, at the end of the program
    bool profileSettled_ = false;
    SiteHosts site_;
    PageTexts texts_;
    HeardPage heard_;
    PageLifecycle lifecycle_{heard_};
    std::vector<RoomView> views_;  // in the order made
    std::unique_ptr<HeardMedia> heardMedia_;
    std::vector<QPointer<PageRecovery>> recoveries_;
    PageStage stage_;  // goes before what it uses (heard_)
};

}  // namespace quorin
