// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "app/control_names.h"
#include "dialogs/handlers.h"
#include "portal/handlers.h"
#include "tests/core/fake_ui_host.h"

namespace quorin {
namespace {

using ::testing::ElementsAre;
using testing::FakeUiHost;

// How the fake host records a text set on the main window's control.
std::string SetText(std::string_view control, std::string_view text) {
    return "SetControlText MainWindow " + std::string(control) + " " + std::string(text);
}

// The strings are keys into the fake's site and unanswered, so they have to equal the requested
// URLs byte for byte. The counters stand in the order they are requested: 3, 1, 2.
constexpr char kNotice[] = "http://127.0.0.1:10001/go.txt";
constexpr char kTitle[] = "http://127.0.0.1:10001/bt.txt";
constexpr char kCounter3[] = "http://127.0.0.1:10001/count/count.asp?id=3";
constexpr char kCounter1[] = "http://127.0.0.1:10001/count/count.asp?id=1";
constexpr char kCounter2[] = "http://127.0.0.1:10001/count/count.asp?id=2";

// Each line takes three calls: read, convert, set the label. The title's trailing line break
// reaches the label as it came, because nothing on this path trims it.
TEST(MainWindowCreated, ShowsTheSiteLinesThenStartsTheCount) {
    FakeUiHost host;
    host.site[kNotice] = "今晚八点直播";
    host.site[kTitle] = "Quorin网络电视\r\n";
    OnMainWindowCreated(host);
    EXPECT_THAT(
        host.calls,
        ElementsAre(std::string("HttpReadFile ") + kNotice, "BytesToText 今晚八点直播",
                    SetText(main_window::kNoticeLabel, "今晚八点直播"),
                    std::string("HttpReadFile ") + kTitle, "BytesToText Quorin网络电视\r\n",
                    SetText(main_window::kTitleLabel, "Quorin网络电视\r\n"), "StartThread"));
}

// An unreachable site empties both labels (their captions are replaced, not kept), the count
// still starts, and each line is read again later.
TEST(MainWindowCreated, SiteDownEmptiesBothLabelsAndReadsThemAgainLater) {
    FakeUiHost host;
    // Listing the URLs here, instead of merely leaving them out of site, is what makes the reads
    // count as unanswered and so queues a retry.
    host.unanswered = {kNotice, kTitle};
    OnMainWindowCreated(host);
    EXPECT_THAT(host.calls,
                ElementsAre(std::string("HttpReadFile ") + kNotice, "BytesToText ",
                            SetText(main_window::kNoticeLabel, ""), "RetryLater",
                            std::string("HttpReadFile ") + kTitle, "BytesToText ",
                            SetText(main_window::kTitleLabel, ""), "RetryLater", "StartThread"));

    // The site is back: each retry reads its own line once and shows it.
    host.unanswered.clear();
    host.site[kNotice] = "今晚八点直播";
    host.site[kTitle] = "标题";
    // Drops the calls of the first pass, so the list below shows the retries alone.
    host.calls.clear();
    host.RunRetries();
    EXPECT_THAT(host.calls,
                ElementsAre(std::string("HttpReadFile ") + kNotice, "BytesToText 今晚八点直播",
                            SetText(main_window::kNoticeLabel, "今晚八点直播"),
                            std::string("HttpReadFile ") + kTitle, "BytesToText 标题",
                            SetText(main_window::kTitleLabel, "标题")));
    // An answered retry does not queue itself again.
    EXPECT_TRUE(host.retries.empty());
}

// Only a read without an answer is made again; whatever the site answered stays.
TEST(MainWindowCreated, OnlyUnansweredLinesAreReadAgain) {
    struct Case {
        const char* name;
        std::set<std::string> unanswered;
        // Holds the handlers expected in the queue, compared as function pointers and in order.
        std::vector<UiHost::Routine> retried;
    };
    const Case cases[] = {
        {"both answered (the title is not found)", {}, {}},
        {"notice unanswered", {kNotice}, {&ShowNotice}},
        {"title unanswered", {kTitle}, {&ShowTitle}},
    };
    for (const Case& c : cases) {
        FakeUiHost host;
        // The title is left unscripted in every row, so where it is not listed as unanswered its
        // read comes back empty but answered, and ShowTitle is not queued.
        host.site[kNotice] = "公告";
        host.unanswered = c.unanswered;
        OnMainWindowCreated(host);
        EXPECT_EQ(host.retries, c.retried) << c.name;
        // Still no answer: asked again, and again.
        host.RunRetries();
        // RunRetries emptied the queue before it ran the routines, so an equal list here means
        // that each one queued itself anew, once.
        EXPECT_EQ(host.retries, c.retried) << c.name;
    }
}

TEST(MainWindowCreated, NoticeEndsAtAZeroByte) {
    FakeUiHost host;
    // The explicit length carries the zero byte into the string; without it the literal would end
    // there. In GBK that makes two characters of 2 bytes, the zero and two more characters: 4 + 1
    // + 4 = 9.
    host.site[kNotice] = Bytes("前半\0后半", 9);
    OnMainWindowCreated(host);
    // Index 2 is the label call, after the read and the conversion. The cut happens in the
    // conversion, whose own recorded line still holds all the bytes.
    EXPECT_EQ(host.calls[2], SetText(main_window::kNoticeLabel, "前半"));
}

// Wraps the count the way ExtractCounterValue looks for it: right after "none>" and up to the next
// "<".
std::string CounterPage(std::string_view count) {
    return "document.write('<span style=\"display:none>" + std::string(count) + "</span>');";
}

// All three pages are fetched, but only the second request, id=1, supplies the label. Its "0042"
// becomes 42 because the extraction reads it as a number, while the distinct values of the other
// two would show up if they were used by mistake.
TEST(CountWorker, RequestsTheThreeCountersAndShowsTheSecond) {
    FakeUiHost host;
    host.site[kCounter3] = CounterPage("890");
    host.site[kCounter1] = CounterPage("0042");
    host.site[kCounter2] = CounterPage("56789");
    OnCountTimer(host);
    // The tick only starts the worker. Nothing is read until RunThreads runs the queued routine.
    EXPECT_THAT(host.calls, ElementsAre("StartThread"));
    host.calls.clear();
    host.RunThreads();
    EXPECT_THAT(
        host.calls,
        ElementsAre("YieldToEvents", std::string("HttpReadFile ") + kCounter3,
                    "BytesToText " + CounterPage("890"), std::string("HttpReadFile ") + kCounter1,
                    "BytesToText " + CounterPage("0042"), std::string("HttpReadFile ") + kCounter2,
                    "BytesToText " + CounterPage("56789"), "YieldToEvents",
                    SetText(main_window::kCountLabel, "42人与您同在")));
}

TEST(CountWorker, UnreachableCountersShowZero) {
    struct Case {
        std::string name;
        std::vector<std::string> answering;
    };
    // The URLs left out are answered with an empty page, from which the extraction yields 0. In
    // the second row the other counters hold 77, so a label of 0 proves that neither replaces the
    // missing one.
    const Case cases[] = {
        {"site down", {}},
        {"only id=1 down", {kCounter3, kCounter2}},
    };
    for (const Case& c : cases) {
        FakeUiHost host;
        for (const std::string& url : c.answering) host.site[url] = CounterPage("77");
        CountWorker(host);
        // The label is the last call because these reads count as answered; an unanswered id=1
        // would add RetryLater after it.
        EXPECT_EQ(host.calls.back(), SetText(main_window::kCountLabel, "0人与您同在")) << c.name;
    }
}

// The worker runs again, all three reads as at the start, only when the shown count (id=1) got
// no answer; a counter that is not found is the site's answer.
TEST(CountWorker, RunsAgainOnlyWhenTheShownCountGotNoAnswer) {
    struct Case {
        const char* name;
        std::set<std::string> unanswered;
        bool again;
    };
    // No page is scripted in the first run, so a counter not listed as unanswered is one that is
    // not found. The third row shows that failures of id=3 and id=2 are ignored.
    const Case cases[] = {
        {"id=1 unanswered", {kCounter1}, true},
        {"site down", {kCounter3, kCounter1, kCounter2}, true},
        {"id=3 and id=2 unanswered", {kCounter3, kCounter2}, false},
        {"id=1 not found", {}, false},
    };
    for (const Case& c : cases) {
        FakeUiHost host;
        host.unanswered = c.unanswered;
        CountWorker(host);
        // The retry is queued after everything else the worker does, so looking at the last call
        // is enough to tell the two outcomes apart.
        EXPECT_EQ(host.calls.back() == "RetryLater", c.again) << c.name;
        if (!c.again) continue;
        // Exactly one entry is expected, even when all three reads failed. ASSERT leaves the test
        // here, since the steps below need the queued worker.
        ASSERT_EQ(host.retries, std::vector<UiHost::Routine>{&CountWorker}) << c.name;
        host.unanswered.clear();
        // Only id=1 gets a page; the other two are now answered with nothing, which must not lead
        // to another run.
        host.site[kCounter1] = CounterPage("9");
        host.calls.clear();
        host.RunRetries();
        // Keeps the reads alone, as the yields and conversions between them are covered by the
        // test of the full sequence above.
        std::vector<std::string> reads;
        for (const std::string& call : host.calls)
            if (call.starts_with("HttpReadFile ")) reads.push_back(call);
        EXPECT_THAT(reads, ElementsAre(std::string("HttpReadFile ") + kCounter3,
                                       std::string("HttpReadFile ") + kCounter1,
                                       std::string("HttpReadFile ") + kCounter2))
            << c.name;
        // Being last, the label call also shows that no further retry followed it.
        EXPECT_EQ(host.calls.back(), SetText(main_window::kCountLabel, "9人与您同在")) << c.name;
        EXPECT_TRUE(host.retries.empty()) << c.name;
    }
}

// Each help and sponsor entry's handler shows that entry's message, in a box with the one OK
// button (button set 0).
TEST(InformationMessages, EachEntryShowsItsMessage) {
    const std::pair<Handler, std::string_view> entries[] = {
        {&OnMenuQqGroupHelp, main_window::kQqGroupHelpEntry},
        {&OnMenuMailHelp, main_window::kMailHelpEntry},
        {&OnMenuForumHelp, main_window::kForumHelpEntry},
        {&OnMenuTenpaySponsor, main_window::kTenpaySponsorEntry},
        {&OnMenuAdClickSponsor, main_window::kAdClickSponsorEntry},
    };
    // Together with the lookup of each entry below, the equal size means that the table has no row
    // without a handler in this list.
    EXPECT_EQ(MenuMessages().size(), std::size(entries));
    for (const auto& [handler, entry] : entries) {
        const auto message = std::ranges::find(MenuMessages(), entry, &MenuMessage::entry);
        // ASSERT comes first because the iterator is read through below, and the end iterator must
        // not be.
        ASSERT_NE(message, MenuMessages().end()) << entry;
        FakeUiHost host;
        handler(host);
        // Expects exactly one call, so a second table row with the same entry would fail here:
        // Show would open a box for each.
        EXPECT_THAT(host.calls, ElementsAre("ShowMessage 0 [" + std::string(message->title) + "] " +
                                            message->text))
            << entry;
    }
}

// The contact details are this build's site constants, after the blank line; the texts are
// GBK (温馨提示, written out byte by byte).
TEST(InformationMessages, CarryThisBuildsContactDetails) {
    // Each fragment begins with the blank line, so a match proves that the detail stands directly
    // after it and not elsewhere in the text.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {main_window::kQqGroupHelpEntry, "\r\n\r\n官方QQ群：12345678"},
        {main_window::kMailHelpEntry, "\r\n\r\ntv@quorin.test 或 help@quorin.test"},
        {main_window::kForumHelpEntry, "\r\n\r\nhttp://bbs.quorin.test"},
        {main_window::kTenpaySponsorEntry, "\r\n\r\n财付通账号：87654321 ，"},
    };
    for (const auto& [entry, details] : cases) {
        const auto message = std::ranges::find(MenuMessages(), entry, &MenuMessage::entry);
        ASSERT_NE(message, MenuMessages().end()) << entry;
        // find gives npos when the fragment is absent, and the failure message then prints the
        // whole text.
        EXPECT_NE(std::string_view(message->text).find(details), std::string_view::npos)
            << message->text;
    }
    const auto sponsor =
        std::ranges::find(MenuMessages(), main_window::kAdClickSponsorEntry, &MenuMessage::entry);
    ASSERT_NE(sponsor, MenuMessages().end());
    // Compares the raw bytes with escapes, so the check does not depend on how this file's own
    // literals are encoded.
    EXPECT_EQ(std::string(sponsor->title), "\xCE\xC2\xDC\xB0\xCC\xE1\xCA\xBE");
}

// Handlers whose whole work is one call to the host.
TEST(Handlers, TitleButtonsAndDialogs) {
    // The handlers are called directly, so a failure here lies in the handler; whether the event
    // table leads to it is the dispatch test's concern.
    struct Case {
        Handler handler;
        std::string call;
    };
    const Case cases[] = {
        {&OnHomeButtonClicked, "OpenUrlInBrowser http://home.quorin.test"},
        {&OnMenuButtonClicked, "PopupMenu MainWindow " + std::string(main_window::kMenu)},
        {&OnMinimizeButtonClicked, "MinimizeWindow MainWindow"},
        {&OnMenuAbout, "LoadWindowModal AboutWindow"},
        {&OnAboutOkClicked, "CloseWindow AboutWindow"},
        {&OnAboutCloseClicked, "CloseWindow AboutWindow"},
        {&OnCloseButtonClicked, "LoadWindowModal ExitConfirmWindow"},
        {&OnMenuExit, "LoadWindowModal ExitConfirmWindow"},
        {&OnExitCancelClicked, "CloseWindow ExitConfirmWindow"},
        {&OnExitCloseClicked, "CloseWindow ExitConfirmWindow"},
        {&OnExitConfirmClicked, "EndProgram 0"},
    };
    for (const Case& c : cases) {
        FakeUiHost host;
        c.handler(host);
        // The list has to hold this one call and nothing more. Opening a dialog stays a single
        // line because the fake sends no creation event for modal windows.
        EXPECT_THAT(host.calls, ElementsAre(c.call)) << c.call;
    }
}

}  // namespace
}  // namespace quorin
