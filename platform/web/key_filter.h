// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

#include "platform/web/key_table.h"

namespace quorin {

class HeardPage;
class PageStage;
class PortalWebView;
class SkinTabControl;

// The keys of PageKeyFor on a window whose body is a tab control of web views (`views`, each on
// one of the tab control's pages). A key acts
// when it reaches the window unhandled: from a page only once the page has left it (the engine
// hands such keys back to the view's parent, and they climb to the window), from the tab bar
// and the title strip at once. Ctrl+wheel over a page zooms like Ctrl++ and Ctrl+-.
//
// A click in a page puts the focus in it; clicking the window outside the pages takes the
// focus out of the page, so the menu key there opens the program's menu. Nothing is kept: zoom
// starts at 100 % in every new view.
class PortalKeyFilter : public QObject {
    Q_OBJECT
  public:
    // `openProgramMenu` pops up the program's menu for a keyboard user; without it the
    // menu keys do nothing outside the pages and the pages' menus have no entry for it.
    // `programMenuText` names that entry.
    // `heard` is the views' HeardPage: the sound key turns its sound off and on. `stage` shows
    // the views (PageStage): the keys that move a page (another tab, full screen, the mini
    // player) ask it, and act on the view it has in sight. The keys the windows it lends the
    // views to leave come here.
    PortalKeyFilter(QWidget* window, SkinTabControl* tabs, std::vector<PortalWebView*> views,
                    HeardPage& heard, PageStage& stage, std::function<void()> openProgramMenu,
                    QString programMenuText);

    // Carries out a command as a key would; false when it did nothing.
    bool perform(PageKeyCommand command);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void watchView(PortalWebView* view);
    PortalWebView* viewInSight() const;
    KeyPlace placeOfFocus() const;
    void zoom(PortalWebView* view, int direction);

    QPointer<QWidget> window_;
    QPointer<SkinTabControl> tabs_;
    QPointer<HeardPage> heard_;
    QPointer<PageStage> stage_;
    std::function<void()> openProgramMenu_;
    int wheelRest_ = 0;  // Ctrl+wheel turned short of a notch
};

}  // namespace quorin
