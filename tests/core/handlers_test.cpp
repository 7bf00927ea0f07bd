// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dialogs/handlers.h"
#include "portal/handlers.h"
#include "tests/core/fake_ui_host.h"

namespace quorin {
namespace {

using ::testing::ElementsAre;
using testing::FakeUiHost;

constexpr char kNotice[] = "http://127.0.0.1:18797/go.txt";
constexpr char kTitle[] = "http://127.0.0.1:18797/bt.txt";
constexpr char kCounter3[] = "http://127.0.0.1:18797/count/count.asp?id=3";
constexpr char kCounter1[] = "http://127.0.0.1:18797/count/count.asp?id=1";
constexpr char kCounter2[] = "http://127.0.0.1:18797/count/count.asp?id=2";

TEST(MainWindowCreated, ShowsTheSiteLinesThenStartsTheCount) {
    FakeUiHost host;
    host.site[kNotice] = "今晚八点直播";
    host.site[kTitle] = "Quorin网络电视\r\n";
    OnMainWindowCreated(host);
    EXPECT_THAT(
        host.calls,
        ElementsAre(std::string("HttpReadFile ") + kNotice, "BytesToText 今晚八点直播",
                    "SetControlText MainWindow 透明标签4 今晚八点直播",
                    std::string("HttpReadFile ") + kTitle, "BytesToText Quorin网络电视\r\n",
                    "SetControlText MainWindow 透明标签1 Quorin网络电视\r\n", "StartThread"));
}

// An unreachable site empties both labels (their captions are replaced, not kept) and the
// count still starts.
TEST(MainWindowCreated, SiteDownEmptiesBothLabels) {
    FakeUiHost host;
    OnMainWindowCreated(host);
    EXPECT_THAT(host.calls, ElementsAre(std::string("HttpReadFile ") + kNotice, "BytesToText ",
                                        "SetControlText MainWindow 透明标签4 ",
                                        std::string("HttpReadFile ") + kTitle, "BytesToText ",
                                        "SetControlText MainWindow 透明标签1 ", "StartThread"));
}

TEST(MainWindowCreated, NoticeEndsAtAZeroByte) {
    FakeUiHost host;
    host.site[kNotice] = Bytes("前半\0后半", 9);
    OnMainWindowCreated(host);
    EXPECT_EQ(host.calls[2], "SetControlText MainWindow 透明标签4 前半");
}

std::string CounterPage(std::string_view count) {
    return "document.write('<span style=\"display:none>" + std::string(count) + "</span>');";
}

TEST(CountWorker, RequestsTheThreeCountersAndShowsTheSecond) {
    FakeUiHost host;
    host.site[kCounter3] = CounterPage("890");
    host.site[kCounter1] = CounterPage("0042");
    host.site[kCounter2] = CounterPage("56789");
    OnCountTimer(host);
    EXPECT_THAT(host.calls, ElementsAre("StartThread"));
    host.calls.clear();
    host.RunThreads();
    EXPECT_THAT(
        host.calls,
        ElementsAre("YieldToEvents", std::string("HttpReadFile ") + kCounter3,
                    "BytesToText " + CounterPage("890"), std::string("HttpReadFile ") + kCounter1,
                    "BytesToText " + CounterPage("0042"), std::string("HttpReadFile ") + kCounter2,
                    "BytesToText " + CounterPage("56789"), "YieldToEvents",
                    "SetControlText MainWindow 透明标签3 42人与您同在"));
}

TEST(CountWorker, UnreachableCountersShowZero) {
    struct Case {
        std::string name;
        std::vector<std::string> answering;
    };
    const Case cases[] = {
        {"site down", {}},
        {"only id=1 down", {kCounter3, kCounter2}},
    };
    for (const Case& c : cases) {
        FakeUiHost host;
        for (const std::string& url : c.answering) host.site[url] = CounterPage("77");
        CountWorker(host);
        EXPECT_EQ(host.calls.back(), "SetControlText MainWindow 透明标签3 0人与您同在") << c.name;
    }
}

// Titles and texts as GBK bytes, written out so that a changed character shows.
TEST(InformationMessages, EachEntryShowsItsFixedMessage) {
    struct Case {
        Handler handler;
        std::string title;
        std::string text;
    };
    const Case cases[] = {
        {&OnMenuQqGroupHelp, "Q群帮助",
         "请加入官方Q群,已达到最好的服务！\r\n\r\n官方QQ群：12345678"},
        {&OnMenuMailHelp, "邮箱帮助",
         "如有任何问题，可发邮件到作者邮箱！\r\n\r\ntv@quorin.test 或 help@quorin.test"},
        {&OnMenuForumHelp, "论坛帮助", "Quorin官方论坛地址：\r\n\r\nhttp://bbs.quorin.test"},
        {&OnMenuTenpaySponsor, "温馨提示",
         "大家可以使用腾讯财付通赞助我们！\r\n\r\n财付通账号：87654321 ，谢谢你们的支持！"},
        {&OnMenuAdClickSponsor, "温馨提示",
         "请大家到广告区点击广告赞助我们\r\n\r\n谢谢你们的支持！"},
    };
    for (const Case& c : cases) {
        FakeUiHost host;
        c.handler(host);
        EXPECT_THAT(host.calls, ElementsAre("ShowMessage 0 [" + c.title + "] " + c.text))
            << c.title;
    }
    // One spot check against bytes written by hand: 温馨提示 in GBK.
    EXPECT_EQ(std::string("温馨提示"), "\xCE\xC2\xDC\xB0\xCC\xE1\xCA\xBE");
}

// Handlers whose whole work is one call to the host.
TEST(Handlers, TitleButtonsAndDialogs) {
    struct Case {
        Handler handler;
        std::string call;
    };
    const Case cases[] = {
        {&OnHomeButtonClicked, "OpenUrlInBrowser http://home.quorin.test"},
        {&OnMenuButtonClicked, "PopupMenu MainWindow 文件"},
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
        EXPECT_THAT(host.calls, ElementsAre(c.call)) << c.call;
    }
}

}  // namespace
}  // namespace quorin
