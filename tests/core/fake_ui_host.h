// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/window_registry.h"
#include "platform/ui_host.h"

namespace quorin::testing {

// Stands in for the real host in the core tests: handlers run against it, and the tests then
// compare the recorded lines. WindowName turns an id into the name used in those lines. A test
// scripts site and unanswered before the call, and HttpReadFile answers from them. Routines passed
// to StartThread or RetryLater are only queued, so the test decides when they run, on its own
// thread, through RunThreads and RunRetries.
inline std::string WindowName(WindowId window) {
    return std::string(WindowDefinitionOf(window).name);
}

// A host that records every call in order, one line each, and answers HTTP reads from a
// script. Threads are not started: their routines wait in `threads` until a test runs them.
class FakeUiHost : public UiHost {
  public:
    std::vector<std::string> calls;
    std::map<std::string, Bytes> site;  // URL -> body; a URL not listed fails
    std::set<std::string> unanswered;   // URLs whose read gets no answer at all
    std::vector<Routine> threads;
    std::vector<Routine> retries;  // waiting until a test runs them
    // Describes the latest read only, so a handler has to ask before it makes another one.
    bool lastReadAnswered = true;
    // Set to false to see what opening a window does without the calls of its creation handler.
    bool dispatchCreation = true;

    Bytes HttpReadFile(const Text& url) override {
        calls.push_back("HttpReadFile " + std::string(url.bytes()));
        const auto page = site.find(std::string(url.bytes()));
        lastReadAnswered = !unanswered.contains(std::string(url.bytes()));
        // Being listed in unanswered wins over a scripted body. A URL in neither list also gives
        // empty bytes but counts as answered, which is how a test tells "not found" from "no
        // answer".
        return page == site.end() || !lastReadAnswered ? Bytes{} : page->second;
    }
    bool LastReadAnswered() override { return lastReadAnswered; }
    void RetryLater(Routine routine) override {
        calls.push_back("RetryLater");
        retries.push_back(routine);
    }
    Text BytesToText(const Bytes& bytes) override {
        calls.push_back("BytesToText " + bytes);
        // Uses the base class conversion after recording the raw bytes, so tests exercise the real
        // text rules, such as the cut at a zero byte.
        return UiHost::BytesToText(bytes);
    }
    void SetControlText(WindowId window, std::string_view control, const Text& text) override {
        calls.push_back("SetControlText " + WindowName(window) + " " + std::string(control) + " " +
                        std::string(text.bytes()));
    }
    void ShowMessage(const Text& text, int buttonSet, const Text& title) override {
        calls.push_back("ShowMessage " + std::to_string(buttonSet) + " [" +
                        std::string(title.bytes()) + "] " + std::string(text.bytes()));
    }
    void LoadWindow(const WindowDefinition& definition) override {
        calls.push_back("LoadWindow " + std::string(definition.name));
        // Runs inside the call, so the creation handler's lines follow this one directly.
        // LoadWindowModal sends no such event.
        if (dispatchCreation) Dispatch(*this, definition.id, "", Event::Created);
    }
    void LoadWindowModal(const WindowDefinition& definition) override {
        calls.push_back("LoadWindowModal " + std::string(definition.name));
    }
    void CloseWindow(WindowId window) override {
        calls.push_back("CloseWindow " + WindowName(window));
    }
    void MinimizeWindow(WindowId window) override {
        calls.push_back("MinimizeWindow " + WindowName(window));
    }
    void PopupMenu(WindowId window, std::string_view item) override {
        calls.push_back("PopupMenu " + WindowName(window) + " " + std::string(item));
    }
    void OpenUrlInBrowser(const Text& url) override {
        calls.push_back("OpenUrlInBrowser " + std::string(url.bytes()));
    }
    void StartThread(Routine routine) override {
        calls.push_back("StartThread");
        threads.push_back(routine);
    }
    void EndProgram(int exitCode) override {
        // Only records and then returns, so the code after it in the caller still runs under test.
        calls.push_back("EndProgram " + std::to_string(exitCode));
    }
    void RunEventLoop() override { calls.push_back("RunEventLoop"); }
    void YieldToEvents() override { calls.push_back("YieldToEvents"); }

    void RunRetries() {
        // The queue is moved out first because a routine may call RetryLater again while the loop
        // runs. The new entry lands in the emptied list and waits for the next call, so each call
        // makes exactly one round.
        auto pending = std::move(retries);
        retries.clear();
        for (Routine routine : pending) routine(*this);
    }

    void RunThreads() {
        // Same scheme as RunRetries: threads started by a running routine wait for the next call.
        auto pending = std::move(threads);
        threads.clear();
        for (Routine routine : pending) routine(*this);
    }
};

}  // namespace quorin::testing
