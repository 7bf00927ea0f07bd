// SPDX-License-Identifier: MIT
#pragma once

#include <QKeySequence>
#include <Qt>

namespace quorin {

// What a key does in the portal. The keys act wherever the focus is in the portal's window,
// but only once the page has left them unhandled: a page that takes a key (a text field, a
// player) keeps it.
enum class PageKeyAction {
    None,
    Reload,                // the page in view
    ReloadBypassingCache,  // the page in view, every resource fetched again
    NextPage,              // the next tab, the first after the last
    PreviousPage,          // the previous tab, the last before the first
    GoToPage,              // the tab PageKeyCommand::page (0-based)
    ZoomIn,                // the page in view, one step of kZoomSteps
    ZoomOut,
    ZoomReset,  // back to 100 %
    Back,       // in the page in view's history
    Forward,
    FullScreen,   // the page in view alone on the screen, or back in its place
    ToggleSound,  // the window's sound (the page being heard): off, or on again
    ProgramMenu,  // the program's popup menu, at its drop-down button
    MiniPlayer,   // the live page in the mini player, or back in the portal
};

// Where the focus is when the key comes: in a page, or elsewhere in the window (the tab bar,
// the title strip). The menu key means the page's context menu in a page (the engine opens
// it there) and the program's menu elsewhere.
enum class KeyPlace { InPage, OutsidePages };

struct PageKeyCommand {
    PageKeyAction action = PageKeyAction::None;
    int page = -1;  // GoToPage only
    friend constexpr bool operator==(const PageKeyCommand&, const PageKeyCommand&) = default;
};

// The command for a key press, or None. The keypad's keys count as the main ones; a key with
// more modifiers than its binding (Ctrl+Alt+R, as AltGr sends on some layouts) does nothing.
PageKeyCommand PageKeyFor(int key, Qt::KeyboardModifiers modifiers, KeyPlace place);

// The key shown beside an action's entry in a menu; empty for an action without one.
QKeySequence ShownKey(PageKeyAction action);

// Zoom steps, as browsers have them, from the smallest to the largest the portal allows.
// Larger pages than 200 % no longer fit the window; smaller than 50 % cannot be read.
inline constexpr double kZoomSteps[] = {0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0};

// The zoom one step in (direction > 0) or out (< 0) from `current`; a factor between steps
// (set by other means) goes to the nearest step in that direction. Stays within the steps.
double StepZoom(double current, int direction);

}  // namespace quorin
