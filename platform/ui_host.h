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

    // The whole response body, read synchronously; empty on any failure. Callable from any
    // thread.
    virtual Bytes HttpReadFile(const Text& url) = 0;
    // Whether the site answered the latest HttpReadFile made on the calling thread. It did not
    // when the read found no connection or no such host, timed out, was reset or cut short, or
    // got a 5xx status: such a read may fare better later. A 4xx status, a file over the size
    // bound and an empty file are the site's answer. HttpReadFile reports the body and nothing
    // else, as the handlers are written; this is its companion, kept per thread by the host so
    // that reads made at once on other threads never mix.
    virtual bool LastReadAnswered() = 0;
    // Runs the routine again on a thread of its own once the site may answer: at once when the
    // machine's network becomes reachable, otherwise after a delay that grows each time the
    // same routine asks. Callable from any thread.
    virtual void RetryLater(Routine routine) = 0;
    // Every host converts as quorin::BytesToText does; virtual so that a recording host (the
    // core's tests) sees where the handlers convert.
    virtual Text BytesToText(const Bytes& bytes) { return quorin::BytesToText(bytes); }
    // Callable from any thread; the change reaches the widget on the user-interface thread.
    virtual void SetControlText(WindowId window, std::string_view control, const Text& text) = 0;
    // A modal box with one OK button and no icon. Button set 0 (OK alone) is the only one there
    // is; the handlers pass it all the same, and the host has nothing to choose by it.
    virtual void ShowMessage(const Text& text, int buttonSet, const Text& title) = 0;
    // Creates and shows the window (not modal) and returns; its creation binding runs on a
    // thread of its own, so that the site reads it makes never hold the window. That binding
    // may use only the operations callable from any thread.
    virtual void LoadWindow(const WindowDefinition& definition) = 0;
    // Creates the window and shows it modally; returns once it has been closed.
    virtual void LoadWindowModal(const WindowDefinition& definition) = 0;
    virtual void CloseWindow(WindowId window) = 0;
    virtual void MinimizeWindow(WindowId window) = 0;
    // Pops up the submenu of a top-level menu item at the mouse cursor.
    virtual void PopupMenu(WindowId window, std::string_view topLevelItem) = 0;
    virtual void OpenUrlInBrowser(const Text& url) = 0;
    // Runs the routine on a new thread that nobody waits for. Callable from any thread.
    virtual void StartThread(Routine routine) = 0;
    // Ends the process at once.
    virtual void EndProgram(int exitCode) = 0;
    // Dispatches events until the main window is gone.
    virtual void RunEventLoop() = 0;
    // The count worker calls it before its first read and after its last. What it does is the
    // host's choice, and it may do nothing: the Qt host does nothing (a worker thread must not
    // run the user-interface thread's events).
    virtual void YieldToEvents() = 0;
};

}  // namespace quorin
