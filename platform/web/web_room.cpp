// SPDX-License-Identifier: MIT
#include "platform/web/web_room.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <utility>

#include "platform/qt/url.h"
#include "platform/web/channel_recovery.h"
#include "platform/web/heard_media.h"
#include "platform/web/key_filter.h"
#include "platform/web/page_media.h"
#include "platform/web/page_recovery.h"
#include "platform/web/portal_web_view.h"
#include "platform/web/web_profile.h"

namespace quorin {
namespace {

// The media of the page the room's HeardPage picks, followed as the pick changes.
class RoomHeardMedia final : public HeardMedia {
  public:
    RoomHeardMedia(HeardPage& heard, const std::vector<RoomView>& views) : views_(views) {
        connect(&heard, &HeardPage::heardPageChanged, this, &RoomHeardMedia::follow);
    }

    int page() const override { return page_; }
    QString title() const override { return view_ ? view_->page()->title() : QString(); }
    PageMediaState state() const override {
        return view_ ? view_->media()->state() : PageMediaState{};
    }
    void play() override {
        if (view_) view_->media()->play();
    }
    void pause() override {
        if (view_) view_->media()->pause();
    }
    void setVolume(double volume) override {
        if (view_) view_->media()->setVolume(volume);
    }

  private:
    void follow(QWebEnginePage* page) {
        disconnect(mediaChanged_);
        disconnect(titleChanged_);
        view_ = nullptr;
        page_ = 0;
        for (const RoomView& made : views_) {
            if (page && made.view && made.view->page() == page) {
                view_ = made.view;
                page_ = made.page;
            }
        }
        if (view_) {
            mediaChanged_ =
                connect(view_->media(), &PageMedia::stateChanged, this, &HeardMedia::changed);
            titleChanged_ =
                connect(page, &QWebEnginePage::titleChanged, this, &HeardMedia::changed);
        }
        Q_EMIT changed();
    }

    const std::vector<RoomView>& views_;
    QPointer<PortalWebView> view_;
    int page_ = 0;
    QMetaObject::Connection mediaChanged_;
    QMetaObject::Connection titleChanged_;
};

}  // namespace

WebRoom::WebRoom(WebProfile& profile, SiteHosts site, const PageTexts& texts, QObject* parent)
    : QObject(parent),
      profile_(profile),
      site_(std::move(site)),
      words_(PageWordsOf(texts)),
      heardMedia_(std::make_unique<RoomHeardMedia>(heard_, views_)),
      stage_(heard_, words_) {}

WebRoom::~WebRoom() = default;

PortalWebView* WebRoom::makeView(QWidget* parent) {
    return addView(parent, !stage_.liveView(), static_cast<int>(views_.size()) + 1);
}

PortalWebView* WebRoom::addView(QWidget* parent, bool live, int pageNumber) {
    auto* view = new PortalWebView(profile_.profile(), site_, parent);
    view->setDialogTexts(words_);
    views_.push_back({view, pageNumber});
    heard_.addPage(view->page());
    lifecycle_.addPage(view->page());
    stage_.addView(view, live);
    return view;
}

QWidget* WebRoom::makePage(const ControlDefinition& control, QWidget* parent) {
    PortalWebView* view = addView(parent, control.page == 1, control.page);
    recoveries_.emplace_back(new PageRecovery(view, words_));
    new ChannelRecovery(view, heard_);
    view->load(UrlFromText(control.url));
    return view;
}

void WebRoom::attachKeys(QWidget* window, SkinTabControl* tabs,
                         std::function<void()> openProgramMenu, QString programMenuText) {
    std::vector<PortalWebView*> views;
    for (const RoomView& made : views_)
        if (made.view && made.view->window() == window) views.push_back(made.view);
    stage_.setTabs(tabs);
    new PortalKeyFilter(window, tabs, std::move(views), heard_, stage_, std::move(openProgramMenu),
                        std::move(programMenuText));
}

void WebRoom::bringPagesHome() {
    stage_.bringAllHome();
}

void WebRoom::closeViews() {
    // A page whose dialog is up outlives its view until the dialog's wait is over, which, the
    // end having begun inside that wait, never comes: it goes here too.
    std::vector<QPointer<QWebEnginePage>> pages;
    for (const RoomView& made : views_)
        if (made.view) pages.emplace_back(made.view->page());
    for (const RoomView& made : views_) delete made.view.data();
    for (const QPointer<QWebEnginePage>& page : pages) delete page.data();
}

void WebRoom::reloadWaitingPages() {
    for (const QPointer<PageRecovery>& recovery : recoveries_)
        if (recovery) recovery->retryNow();
}

}  // namespace quorin
