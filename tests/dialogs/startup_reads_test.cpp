// SPDX-License-Identifier: MIT
// The portal while its start-up reads (notice, then title, then the count) wait on the site: the
// window answers its user meanwhile, and what the site sees and the lines show stay as they
// are.
#include <gtest/gtest.h>
#include <QKeyEvent>
#include <mutex>

#include "app/control_names.h"
#include "tests/dialogs/dialogs_testing.h"

namespace quorin::testing {
namespace {

const std::string kNotice = "/go.txt";
const std::string kTitle = "/bt.txt";
const std::vector<std::string> kStartupReads = {kNotice, kTitle, "/count/count.asp?id=3",
                                                "/count/count.asp?id=1", "/count/count.asp?id=2"};

// Notes which line each text was set for, in the order the program set them.
class LineOrderHost final : public TestQtUiHost {
  public:
    using TestQtUiHost::TestQtUiHost;

    void SetControlText(WindowId window, std::string_view control, const Text& text) override {
        QtUiHost::SetControlText(window, control, text);
        const std::lock_guard lock(mutex_);
        lines_.push_back(FromGbk(control));
    }

    // Each line once, in the order it was first set.
    QStringList FirstSet() const {
        const std::lock_guard lock(mutex_);
        QStringList first;
        for (const QString& line : lines_)
            if (!first.contains(line)) first << line;
        return first;
    }

  private:
    mutable std::mutex mutex_;
    QStringList lines_;
};

// Counts the paints a widget gets.
class PaintCounter final : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

class StartupReadsTest : public ::testing::Test {
  protected:
    void SetUp() override { Recorder::Reset(); }
    void TearDown() override { driver.Stop(); }

    void Open() {
        ASSERT_TRUE(site.Start()) << "port " << kTestSitePort << " is taken";
        host.LoadWindow(MainWindowDefinition());
        portal = host.window(WindowId::Main);
        ASSERT_NE(portal, nullptr);
    }

    // Where the site first saw the target among all its requests; -1 when it never did.
    int FirstRequest(const std::string& target) const {
        const std::vector<site::RequestRecord> requests = site.Requests();
        for (std::size_t i = 0; i < requests.size(); ++i)
            if (requests[i].target == target) return static_cast<int>(i);
        return -1;
    }

    QString Line(std::string_view name) const { return Child<QLabel>(portal, name)->text(); }

    // Presses Esc where the dialog has its focus, as a person closes it.
    static void PressEscape(QWidget* dialog) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && dialog->isAncestorOf(focus) ? focus : dialog, Qt::Key_Escape);
    }

    site::SiteServer site{"127.0.0.1", kTestSitePort};
    LineOrderHost host{&Recorder::Dispatch};
    ModalDriver driver{host};
    SkinWindow* portal = nullptr;
};

// While the notice read waits on a site that never answers, the window paints, pops its menu
// up, opens About from it, and brings up the exit confirmation on a click and closes it on Esc:
// all before the count was asked for, so the start-up reads were still under way.
TEST_F(StartupReadsTest, WindowAnswersItsUserWhileTheSiteHangs) {
    site.SetAllFaults(site::Fault::Hang);
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(WaitUntil([&] { return FirstRequest(kNotice) >= 0; }));

    PaintCounter counter(portal);
    portal->update();
    EXPECT_TRUE(WaitUntil([&] { return counter.paints > 0; }, 10000)) << "no paint";

    Click(Child(portal, main_window::kMenuButton));
    QMenu* popup = host.menu(WindowId::Main, MainWindowDefinition().menu[0].text);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return popup->isVisible(); }, 10000)) << "no menu";
    popup->close();

    bool aboutDuringReads = false;
    driver.Expect(IsWindowNamed("AboutWindow"), [&](QWidget* dialog) {
        aboutDuringReads = FirstRequest(kStartupReads[2]) < 0;
        PressEscape(dialog);
    });
    auto* about = portal->findChild<QAction*>(U(main_window::kAboutEntry));
    ASSERT_NE(about, nullptr);
    about->trigger();
    EXPECT_TRUE(WaitUntil([&] { return driver.finished(); }, 15000));
    EXPECT_TRUE(driver.acted()) << "no About window";
    EXPECT_FALSE(driver.rescued()) << "About still open at the deadline";

    bool confirmDuringReads = false;
    driver.Expect(IsWindowNamed("ExitConfirmWindow"), [&](QWidget* dialog) {
        confirmDuringReads = FirstRequest(kStartupReads[2]) < 0;
        PressEscape(dialog);
    });
    Click(Child(portal, main_window::kCloseButton));
    EXPECT_TRUE(driver.acted()) << "no exit confirmation";
    EXPECT_FALSE(driver.rescued()) << "the exit confirmation still open at the deadline";
    EXPECT_EQ(Recorder::Count(WindowId::ExitConfirm, U(exit_window::kCloseButton)), 1);

    EXPECT_TRUE(aboutDuringReads) << "the count was asked for before About came up";
    EXPECT_TRUE(confirmDuringReads) << "the count was asked for before the confirmation came up";

    // The reads give up by themselves; the test ends after them, so that no reading thread is
    // left for the test process's own end (the program ends with _exit and never waits).
    EXPECT_TRUE(
        WaitUntil([&] { return Line(main_window::kCountLabel) == U("0人与您同在"); }, 30000));
}

// Against a hung site the reads are the ones a blocking start made, in its order, and the lines
// end as it left them: empty notice and title, no count.
TEST_F(StartupReadsTest, HungSiteSeesTheSameReadsAndTheLinesEndTheSame) {
    site.SetAllFaults(site::Fault::Hang);
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_TRUE(
        WaitUntil([&] { return Line(main_window::kCountLabel) == U("0人与您同在"); }, 30000))
        << Line(main_window::kCountLabel).toStdString();
    std::vector<int> firsts;
    for (const std::string& target : kStartupReads) firsts.push_back(FirstRequest(target));
    EXPECT_TRUE(std::ranges::is_sorted(firsts) && firsts.front() >= 0)
        << "first requests at " << ::testing::PrintToString(firsts);
    EXPECT_EQ(Line(main_window::kNoticeLabel), U(""));
    EXPECT_EQ(Line(main_window::kTitleLabel), U(""));
    EXPECT_EQ(host.FirstSet(),
              QStringList({U(main_window::kNoticeLabel), U(main_window::kTitleLabel),
                           U(main_window::kCountLabel)}));
}

// The lines appear as soon as their reads are over, even under a dialog opened meanwhile.
TEST_F(StartupReadsTest, LinesAppearUnderADialogOpenedDuringTheReads) {
    site.SetBody(kNotice, "ab");
    site.SetFault(kNotice, site::Fault::Drip);  // one byte a second: the read takes about 1 s
    ASSERT_NO_FATAL_FAILURE(Open());
    bool openedBeforeTheNotice = false;
    bool linesUnderTheDialog = false;
    driver.Expect(IsWindowNamed("AboutWindow"), [&](QWidget* dialog) {
        openedBeforeTheNotice = Line(main_window::kNoticeLabel) == U("公告：");
        linesUnderTheDialog = WaitUntil(
            [&] {
                return Line(main_window::kNoticeLabel) == U("ab") &&
                       Line(main_window::kTitleLabel) == QString::fromUtf8(site::kTitleUtf8);
            },
            15000);
        PressEscape(dialog);
    });
    host.LoadWindowModal(AboutWindowDefinition());
    EXPECT_TRUE(driver.acted());
    EXPECT_TRUE(openedBeforeTheNotice) << "the notice was there before About opened";
    EXPECT_TRUE(linesUnderTheDialog) << Line(main_window::kNoticeLabel).toStdString() << " / "
                                     << Line(main_window::kTitleLabel).toStdString();
}

}  // namespace
}  // namespace quorin::testing
