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
#include "platform/web/page_words.h"
#include "platform/web/site_bounds.h"

class QWebEngineProfile;

namespace quorin {

class HeardMedia;
class WebProfile;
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
    // `profile`: the one its pages use, which outlives the room (its engine profile is taken
    // when the first page is made). `site`: the hosts the pages' main frames keep to
    // (SiteHostsOf the portal's window).
    WebRoom(WebProfile& profile, SiteHosts site, const PageTexts& texts, QObject* parent = nullptr);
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
    // Every view the room made is deleted with its page, wherever it is shown: before the
    // profile is written out at the program's end (WebProfile::writeOut).
    void closeViews();
    // Every page back in its tab (out of full screen and the mini player), the portal's window
    // shown: before the portal is brought up from outside (a second start of the program, the
    // desktop's media controls).
    void bringPagesHome();

  private:
    PortalWebView* addView(QWidget* parent, bool live, int pageNumber);

    WebProfile& profile_;
    SiteHosts site_;
    PageWords words_;  // converted once, for every part that shows them
    HeardPage heard_;
    PageLifecycle lifecycle_{heard_};
    std::vector<RoomView> views_;  // in the order made
    std::unique_ptr<HeardMedia> heardMedia_;
    std::vector<QPointer<PageRecovery>> recoveries_;
    PageStage stage_;  // goes before what it uses (heard_)
};

}  // namespace quorin
