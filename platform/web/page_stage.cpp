// SPDX-License-Identifier: MIT
#include "platform/web/page_stage.h"

#include <QTabBar>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <algorithm>
#include <utility>

#include "platform/qt/skin_widgets.h"
#include "platform/web/frame_pacer.h"
#include "platform/web/full_screen_window.h"
#include "platform/web/heard_page.h"
#include "platform/web/page_words.h"
#include "platform/web/portal_web_view.h"

namespace quorin {

std::vector<StageStep> PlanPlace(StageScene scene, int view, PagePlace to) {
    std::vector<StageStep> steps;
    const auto leaveFullScreen = [&] {
        if (scene.fullScreen >= 0)
            steps.push_back({StageStepKind::LeaveFullScreen, scene.fullScreen});
    };
    const auto closeMiniPlayerOf = [&](bool other) {
        if (scene.miniPlayer >= 0 && (scene.miniPlayer != view) == other)
            steps.push_back({StageStepKind::CloseMiniPlayer, scene.miniPlayer});
    };
    if (view < 0) return steps;
    switch (to) {
        case PagePlace::Home:
            if (scene.fullScreen == view) leaveFullScreen();
            closeMiniPlayerOf(false);
            break;
        case PagePlace::FullScreen:
            if (scene.fullScreen == view) break;
            leaveFullScreen();
            closeMiniPlayerOf(true);
            steps.push_back({StageStepKind::EnterFullScreen, view});
            break;
        case PagePlace::MiniPlayer:
            leaveFullScreen();
            closeMiniPlayerOf(true);
            if (scene.miniPlayer != view) steps.push_back({StageStepKind::OpenMiniPlayer, view});
            break;
    }
    return steps;
}

std::vector<StageStep> PlanShowTab(StageScene scene, int tab) {
    std::vector<StageStep> steps;
    if (scene.fullScreen >= 0) steps.push_back({StageStepKind::LeaveFullScreen, scene.fullScreen});
    if (scene.miniPlayer >= 0) steps.push_back({StageStepKind::CloseMiniPlayer, scene.miniPlayer});
    steps.push_back({StageStepKind::ShowTab, tab});
    return steps;
}

StageScene AfterStep(StageScene scene, StageStep step) {
    switch (step.kind) {
        case StageStepKind::LeaveFullScreen:
            scene.fullScreen = -1;
            break;
        case StageStepKind::CloseMiniPlayer:
            scene.miniPlayer = -1;
            break;
        case StageStepKind::OpenMiniPlayer:
            scene.miniPlayer = step.target;
            break;
        case StageStepKind::EnterFullScreen:
            scene.fullScreen = step.target;
            break;
        case StageStepKind::ShowTab:
            break;
    }
    return scene;
}

PagePlace PlaceIn(StageScene scene, int view) {
    if (view >= 0 && scene.fullScreen == view) return PagePlace::FullScreen;
    if (view >= 0 && scene.miniPlayer == view) return PagePlace::MiniPlayer;
    return PagePlace::Home;
}

int ViewInSight(StageScene scene, int tabsView) {
    if (scene.fullScreen >= 0) return scene.fullScreen;
    if (scene.miniPlayer >= 0) return scene.miniPlayer;
    return tabsView;
}

PageStage::PageStage(HeardPage& heard, const PageWords& words, QObject* parent)
    : QObject(parent), heard_(heard), words_(words) {}

PageStage::~PageStage() {
    if (miniPlayer_ && miniPlayer_->view()) miniPlayer_->view()->setMiniPlayerEntry({}, {}, {});
    // The full-screen window goes with its view: the view goes with its window.
    delete fullScreenWindow_.data();
}

void PageStage::addView(PortalWebView* view, bool live) {
    views_.emplace_back(view);
    const QPointer<PortalWebView> watched(view);
    new FramePacer(view, [this, watched] { return watched && inSight() == watched; });
    connect(view->page(), &QWebEnginePage::fullScreenRequested, this,
            [this, watched](QWebEngineFullScreenRequest request) {
                request.accept();
                if (!watched) return;
                if (request.toggleOn())
                    place(watched, PagePlace::FullScreen);
                else if (placeOf(watched) == PagePlace::FullScreen)
                    carryOut(PlanPlace(scene(), indexOf(watched), placeBeforeFullScreen(watched)),
                             true);
            });
    connect(view->page(), &QWebEnginePage::renderProcessTerminated, this, [this, watched] {
        if (watched && placeOf(watched) == PagePlace::FullScreen)
            carryOut(PlanPlace(scene(), indexOf(watched), placeBeforeFullScreen(watched)), true);
    });
    // Deleted while full screen (the program's end tears the views down): the window that
    // held it goes too.
    connect(view, &QObject::destroyed, this, [this] {
        if (fullScreenWindow_ && !fullScreenWindow_->view()) fullScreenWindow_->deleteLater();
    });
    if (live && !miniPlayer_) {
        miniPlayer_ = std::make_unique<MiniPlayer>(view, heard_, words_, [this] {
            if (miniPlayer_) place(miniPlayer_->view(), PagePlace::Home);
        });
        view->setMiniPlayerEntry(
            words_.miniPlayer, [this] { toggleMiniPlayer(); },
            [this] { return miniPlayer_ && miniPlayer_->isOpen(); });
    }
}

void PageStage::setTabs(SkinTabControl* tabs) {
    tabs_ = tabs;
}

int PageStage::indexOf(const PortalWebView* view) const {
    if (!view) return -1;
    const auto found = std::find(views_.begin(), views_.end(), view);
    return found == views_.end() ? -1 : static_cast<int>(found - views_.begin());
}

StageScene PageStage::scene() const {
    StageScene scene;
    if (fullScreenWindow_ && fullScreenWindow_->view())
        scene.fullScreen = indexOf(fullScreenWindow_->view());
    if (miniPlayer_ && miniPlayer_->isOpen()) scene.miniPlayer = indexOf(miniPlayer_->view());
    return scene;
}

PagePlace PageStage::placeOf(const PortalWebView* view) const {
    return PlaceIn(scene(), indexOf(view));
}

PagePlace PageStage::placeBeforeFullScreen(const PortalWebView* view) const {
    return scene().miniPlayer == indexOf(view) ? PagePlace::MiniPlayer : PagePlace::Home;
}

PortalWebView* PageStage::inSight() const {
    int onTab = -1;
    if (tabs_) {
        const QWidget* page = tabs_->page(tabs_->tabBar()->currentIndex());
        for (std::size_t i = 0; i < views_.size() && page; ++i)
            if (views_[i] && views_[i]->parentWidget() == page) onTab = static_cast<int>(i);
    }
    const int view = ViewInSight(scene(), onTab);
    return view >= 0 ? views_[static_cast<std::size_t>(view)].data() : nullptr;
}

PortalWebView* PageStage::liveView() const {
    return miniPlayer_ ? miniPlayer_->view() : nullptr;
}

QWidget* PageStage::fullScreenWindow() const {
    return fullScreenWindow_ && fullScreenWindow_->view() ? fullScreenWindow_.data() : nullptr;
}

void PageStage::place(PortalWebView* view, PagePlace to) {
    if (to == PagePlace::MiniPlayer && (!view || view != liveView())) return;
    carryOut(PlanPlace(scene(), indexOf(view), to));
}

void PageStage::bringAllHome() {
    const StageScene now = scene();
    std::vector<StageStep> steps = PlanPlace(now, now.fullScreen, PagePlace::Home);
    if (now.miniPlayer >= 0 && now.miniPlayer != now.fullScreen)
        steps.push_back({StageStepKind::CloseMiniPlayer, now.miniPlayer});
    carryOut(steps);
}

bool PageStage::showTab(int tab) {
    if (!tabs_ || tab < 0 || tab >= tabs_->tabBar()->count()) return false;
    carryOut(PlanShowTab(scene(), tab));
    return true;
}

void PageStage::toggleFullScreen(PortalWebView* view) {
    if (!view) return;
    place(view, placeOf(view) == PagePlace::FullScreen ? placeBeforeFullScreen(view)
                                                       : PagePlace::FullScreen);
}

void PageStage::toggleMiniPlayer() {
    if (!miniPlayer_) return;
    place(liveView(), miniPlayer_->isOpen() ? PagePlace::Home : PagePlace::MiniPlayer);
}

void PageStage::carryOut(const std::vector<StageStep>& steps, bool pageAsked) {
    // Whether the person was in a window of the stage's: the portal's window takes the keys
    // again when the view comes home.
    const bool active = (fullScreenWindow_ && fullScreenWindow_->isActiveWindow()) ||
                        (miniPlayer_ && miniPlayer_->isActive());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const StageStep step = steps[i];
        PortalWebView* view = step.kind == StageStepKind::ShowTab || step.target < 0 ||
                                      step.target >= static_cast<int>(views_.size())
                                  ? nullptr
                                  : views_[static_cast<std::size_t>(step.target)].data();
        switch (step.kind) {
            case StageStepKind::LeaveFullScreen: {
                const bool closingNext = i + 1 < steps.size() &&
                                         steps[i + 1].kind == StageStepKind::CloseMiniPlayer &&
                                         steps[i + 1].target == step.target;
                leaveFullScreen(!pageAsked, !closingNext);
                break;
            }
            case StageStepKind::CloseMiniPlayer:
                if (miniPlayer_) miniPlayer_->close(active);
                break;
            case StageStepKind::OpenMiniPlayer:
                if (miniPlayer_ && view == miniPlayer_->view()) miniPlayer_->open();
                break;
            case StageStepKind::EnterFullScreen:
                if (view) enterFullScreen(view);
                break;
            case StageStepKind::ShowTab:
                if (tabs_) tabs_->tabBar()->setCurrentIndex(step.target);
                break;
        }
    }
}

void PageStage::enterFullScreen(PortalWebView* view) {
    QWidget* owner = view->window();
    auto* window = new FullScreenWindow(owner, words_.leaveFullScreen,
                                        [this, view = QPointer<PortalWebView>(view)] {
                                            if (view && placeOf(view) == PagePlace::FullScreen)
                                                place(view, placeBeforeFullScreen(view));
                                        });
    window->take(view);
    fullScreenWindow_ = window;
    if (miniPlayer_ && miniPlayer_->view() == view) miniPlayer_->hideWhileFullScreen();
    window->showOver(owner);
}

void PageStage::leaveFullScreen(bool tellPage, bool backIntoMiniPlayer) {
    FullScreenWindow* window = fullScreenWindow_;
    fullScreenWindow_ = nullptr;
    if (!window) return;
    PortalWebView* view = window->view();
    const bool wasActive = window->isActiveWindow();
    // Without a place to go back to, the view goes with the window.
    if (window->giveBack() && view) {
        const bool inMiniPlayer =
            miniPlayer_ && miniPlayer_->isOpen() && miniPlayer_->view() == view;
        if (inMiniPlayer) {
            if (backIntoMiniPlayer) miniPlayer_->showAgain();
        } else if (wasActive) {
            view->window()->activateWindow();
            view->setFocus();
        }
    }
    window->hide();
    window->deleteLater();
    // The page learns that it is no longer full screen; its request to leave finds the view
    // already home.
    if (tellPage && view) view->triggerPageAction(QWebEnginePage::ExitFullScreen);
}

}  // namespace quorin
