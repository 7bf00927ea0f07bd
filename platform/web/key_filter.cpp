// SPDX-License-Identifier: MIT
#include "platform/web/key_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabBar>
#include <QWebEnginePage>
#include <QWheelEvent>

#include "platform/qt/skin_widgets.h"
#include "platform/web/heard_page.h"
#include "platform/web/page_stage.h"
#include "platform/web/page_surface.h"
#include "platform/web/portal_web_view.h"

namespace quorin {
namespace {

// One notch of a mouse wheel; touchpads send fractions of it.
constexpr int kWheelNotch = 120;

PortalWebView* ViewAround(QObject* object) {
    for (; object; object = object->parent())
        if (auto* view = qobject_cast<PortalWebView*>(object)) return view;
    return nullptr;
}

}  // namespace

PortalKeyFilter::PortalKeyFilter(QWidget* window, SkinTabControl* tabs,
                                 std::vector<PortalWebView*> views, HeardPage& heard,
                                 PageStage& stage, std::function<void()> openProgramMenu,
                                 QString programMenuText)
    : QObject(window),
      window_(window),
      tabs_(tabs),
      heard_(&heard),
      stage_(&stage),
      openProgramMenu_(std::move(openProgramMenu)) {
    // A click on the window outside the pages (the title strip, the status strip, a tab)
    // takes the focus out of the page it was in.
    window->setFocusPolicy(Qt::ClickFocus);
    window->installEventFilter(this);
    // The tab bar would take Alt+Left and Alt+Right as its own arrows.
    tabs->tabBar()->installEventFilter(this);
    for (PortalWebView* view : views) {
        watchView(view);
        if (openProgramMenu_) view->setProgramMenuEntry(programMenuText, openProgramMenu_);
    }
}

void PortalKeyFilter::watchView(PortalWebView* view) {
    // A click in a page puts the keys there, as in a browser: the page gets them first (its
    // text fields, its player) and the portal those it leaves. Tab from the tab bar goes into
    // the page in view too (the definitions make every control of the portal unfocusable but
    // the tab bar), and the page hands the focus back when Tab leaves its last field.
    view->setFocusPolicy(Qt::StrongFocus);
    // Wheel events go to the page's surface.
    new PageSurfaceWatch(view, this);
}

PortalWebView* PortalKeyFilter::viewInSight() const {
    return stage_ ? stage_->inSight() : nullptr;
}

KeyPlace PortalKeyFilter::placeOfFocus() const {
    return ViewAround(QApplication::focusWidget()) ? KeyPlace::InPage : KeyPlace::OutsidePages;
}

void PortalKeyFilter::zoom(PortalWebView* view, int direction) {
    view->setZoomFactor(StepZoom(view->zoomFactor(), direction));
}

bool PortalKeyFilter::perform(PageKeyCommand command) {
    PortalWebView* view = viewInSight();
    // Another page comes into sight: one shown full screen or in the mini player goes back
    // to its place (the stage's rule).
    const auto goTo = [&](int page) { return stage_ && stage_->showTab(page); };
    const auto onPage = [&](QWebEnginePage::WebAction action) {
        if (!view) return false;
        view->triggerPageAction(action);
        return true;
    };
    if (!tabs_) return false;
    const int count = tabs_->tabBar()->count();
    const int current = tabs_->tabBar()->currentIndex();
    switch (command.action) {
        case PageKeyAction::None:
            return false;
        case PageKeyAction::Reload:
            return onPage(QWebEnginePage::Reload);
        case PageKeyAction::ReloadBypassingCache:
            return onPage(QWebEnginePage::ReloadAndBypassCache);
        case PageKeyAction::NextPage:
            return count > 0 && goTo((current + 1) % count);
        case PageKeyAction::PreviousPage:
            return count > 0 && goTo((current + count - 1) % count);
        case PageKeyAction::GoToPage:
            return goTo(command.page);
        case PageKeyAction::ZoomIn:
        case PageKeyAction::ZoomOut:
        case PageKeyAction::ZoomReset:
            if (!view) return false;
            zoom(view, command.action == PageKeyAction::ZoomIn    ? 1
                       : command.action == PageKeyAction::ZoomOut ? -1
                                                                  : 0);
            return true;
        case PageKeyAction::Back:
            return onPage(QWebEnginePage::Back);
        case PageKeyAction::Forward:
            return onPage(QWebEnginePage::Forward);
        case PageKeyAction::FullScreen:
            if (!view || !stage_) return false;
            stage_->toggleFullScreen(view);
            return true;
        case PageKeyAction::ToggleSound: {
            // The window's sound as a whole: muting the page heard alone would last only until
            // HeardPage picks again (another page shown, a page starting to play).
            if (!heard_) return false;
            heard_->setSoundOff(!heard_->soundOff());
            return true;
        }
        case PageKeyAction::ProgramMenu:
            if (!openProgramMenu_) return false;
            openProgramMenu_();
            return true;
        case PageKeyAction::MiniPlayer:
            if (!stage_ || !stage_->liveView()) return false;
            stage_->toggleMiniPlayer();
            return true;
    }
    return false;
}

bool PortalKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            if (watched != window_ && (!tabs_ || watched != tabs_->tabBar())) break;
            auto* key = static_cast<QKeyEvent*>(event);
            const PageKeyCommand command = PageKeyFor(key->key(), key->modifiers(), placeOfFocus());
            if (command.action == PageKeyAction::None) break;
            // A key of the portal is taken even when it had nothing to do (no page to go
            // back to): the tab bar must not read Alt+Left as its own Left.
            perform(command);
            event->accept();
            return true;
        }
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            PortalWebView* view = ViewAround(watched);
            if (!view || wheel->modifiers() != Qt::ControlModifier) break;
            // Taken before the page: the engine would zoom by itself in steps of its own,
            // beyond the portal's range, without a word to the program.
            wheelRest_ += wheel->angleDelta().y();
            for (; wheelRest_ >= kWheelNotch; wheelRest_ -= kWheelNotch) zoom(view, 1);
            for (; wheelRest_ <= -kWheelNotch; wheelRest_ += kWheelNotch) zoom(view, -1);
            event->accept();
            return true;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quorin
