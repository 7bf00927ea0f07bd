// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "app/definitions.h"
#include "app/text.h"

namespace quorin {

// The one boundary between the program's logic and its platform: widgets, the network,
// threads and the process. Handlers reach the outside only through these operations.
class UiHost {
  public:
    using Routine = void (*)(UiHost&);

    virtual ~UiHost() = default;

    // The whole response body, read synchronously; empty on any failure.
    virtual Bytes HttpReadFile(const Text& url) = 0;
    virtual Text BytesToText(const Bytes& bytes) { return quorin::BytesToText(bytes); }
    // Callable from any thread; the change reaches the widget on the user-interface thread.
    virtual void SetControlText(WindowId window, std::string_view control, const Text& text) = 0;
    // A modal box with one OK button and no icon; button set 0 is the only one used.
    virtual void ShowMessage(const Text& text, int buttonSet, const Text& title) = 0;
    // Creates the window (not modal) and runs its creation binding.
    virtual void LoadWindow(const WindowDefinition& definition) = 0;
    // Creates the window and shows it modally; returns once it has been closed.
    virtual void LoadWindowModal(const WindowDefinition& definition) = 0;
    virtual void CloseWindow(WindowId window) = 0;
    virtual void MinimizeWindow(WindowId window) = 0;
    // Pops up the submenu of a top-level menu item at the mouse cursor.
    virtual void PopupMenu(WindowId window, std::string_view topLevelItem) = 0;
    virtual void OpenUrlInBrowser(const Text& url) = 0;
    // Runs the routine on a new thread that nobody waits for.
    virtual void StartThread(Routine routine) = 0;
    // Ends the process at once.
    virtual void EndProgram(int exitCode) = 0;
    // Dispatches events until the main window is gone.
    virtual void RunEventLoop() = 0;
    virtual void YieldToEvents() = 0;
};

}  // namespace quorin
