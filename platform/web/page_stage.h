// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "platform/web/mini_player.h"

class QWidget;

namespace quorin {

class FullScreenWindow;
class HeardPage;
class PortalWebView;
struct PageWords;
class SkinTabControl;

// Where a view of the portal is shown: in its tab (its home), alone on the screen, or in the
// mini player's small window (the live page only).
enum class PagePlace { Home, FullScreen, MiniPlayer };

// The stage's rule, on views numbered from 0 (-1: none). At most one view is full screen and
// at most one (the live one) in the mini player; a view full screen from the mini player goes
// back there when it leaves full screen. A view going somewhere takes every other view out of
// the place it needs: one full screen at a time, and the portal's window back (the mini
// player closed) for a view of the portal that goes full screen. Another page coming into sight
// (a tab shown) brings every view home first.
struct StageScene {
    int fullScreen = -1;
    int miniPlayer = -1;
    friend bool operator==(const StageScene&, const StageScene&) = default;
};

enum class StageStepKind {
    LeaveFullScreen,  // the view back where it was before (its tab or the mini player)
    CloseMiniPlayer,  // the view back in its tab, the portal's window shown
    OpenMiniPlayer,   // the view from its tab into the mini player, the portal's window hidden
    EnterFullScreen,  // the view from where it is (its tab or the mini player) on the screen
    ShowTab,          // the tab control shows tab `target`
};

struct StageStep {
    StageStepKind kind;
    int target;  // a view, or for ShowTab a tab
    friend bool operator==(const StageStep&, const StageStep&) = default;
};

// What it takes, in order, for `view` to be shown at `to`; nothing when it is there already.
std::vector<StageStep> PlanPlace(StageScene scene, int view, PagePlace to);
// What it takes to show tab `tab` (every view home, then the tab).
std::vector<StageStep> PlanShowTab(StageScene scene, int tab);
// The scene after `step`.
StageScene AfterStep(StageScene scene, StageStep step);
// Where `view` is in `scene`.
PagePlace PlaceIn(StageScene scene, int view);
// The view in sight: the full-screen one, else the mini player's, else `tabsView` (the view on
// the tab control's current tab).
int ViewInSight(StageScene scene, int tabsView);

// The one place that decides where each view of a window is shown (PagePlace) and which view
// is in sight: every other part asks it, none moves a view itself. It follows each view's
// page: the page's own full-screen requests (a video's full-screen button), and a renderer
// that ends, which takes its page out of full screen. The windows that borrow a view
// (FullScreenWindow, the MiniPlayer's) are its own.
class PageStage final : public QObject {
    Q_OBJECT
  public:
    // `heard` and `words` (the full-screen hint, the mini player's) are the room's, which
    // outlives the stage.
    PageStage(HeardPage& heard, const PageWords& words, QObject* parent = nullptr);
    ~PageStage() override;

    // A view to follow, until it goes. The first `live` view is the mini player's: its page
    // menu offers the mini player.
    void addView(PortalWebView* view, bool live);
    // The tab control the views' tabs are on.
    void setTabs(SkinTabControl* tabs);

    // `view` shown at `to`; a place it cannot go (the mini player for another view than the
    // live one) changes nothing.
    void place(PortalWebView* view, PagePlace to);
    // Every view in its tab (a second start of the program, the desktop raising the portal).
    void bringAllHome();
    // Tab `tab` in sight, every view home first. False when there is no such tab.
    bool showTab(int tab);
    // F11: the view full screen, or back from it.
    void toggleFullScreen(PortalWebView* view);
    // Ctrl+Shift+M: the live view into the mini player, or home from it.
    void toggleMiniPlayer();

    PagePlace placeOf(const PortalWebView* view) const;
    PortalWebView* inSight() const;
    PortalWebView* liveView() const;
    // The window holding the full-screen view, or null.
    QWidget* fullScreenWindow() const;
    // The live view's mini player: null until there is a live view.
    MiniPlayer* miniPlayer() const { return miniPlayer_.get(); }

  private:
    int indexOf(const PortalWebView* view) const;
    StageScene scene() const;
    // Where a view full screen goes back to: the mini player it came from, else its tab.
    PagePlace placeBeforeFullScreen(const PortalWebView* view) const;
    // `pageAsked`: the page itself left full screen (or its renderer ended), so it need not be
    // told.
    void carryOut(const std::vector<StageStep>& steps, bool pageAsked = false);
    void leaveFullScreen(bool tellPage, bool backIntoMiniPlayer);
    void enterFullScreen(PortalWebView* view);

    HeardPage& heard_;
    const PageWords& words_;
    std::vector<QPointer<PortalWebView>> views_;
    QPointer<SkinTabControl> tabs_;
    QPointer<FullScreenWindow> fullScreenWindow_;
    std::unique_ptr<MiniPlayer> miniPlayer_;
};

}  // namespace quorin
