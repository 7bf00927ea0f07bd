// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <QLabel>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/qt/qt_ui_host.h"
#include "portal/handlers.h"
#include "tests/support/gui_testing.h"
#include "tests/support/test_host.h"
#include "tools/site/site_server.h"

namespace quorin {
namespace {

using testing::kTestSitePort;
using testing::WaitUntil;

bool DispatchNothing(UiHost&, WindowId, std::string_view, Event) {
    return false;
}

// Counts the texts whose setting has returned, so a test outlives the worker's last use of
// the host before destroying it.
class ObservedHost : public testing::TestQtUiHost {
  public:
    using TestQtUiHost::TestQtUiHost;
    std::atomic<int> textsSet{0};
    void SetControlText(WindowId window, std::string_view control, const Text& text) override {
        QtUiHost::SetControlText(window, control, text);
        textsSet.fetch_add(1, std::memory_order_release);
    }
};

// The portal's window with only its status strip's count label: no web views, so nothing of
// the web engine runs in these tests.
class CountLabelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto controls = MainWindowDefinition().controls;
        const QString countLabel = testing::ObjectName(main_window::kCountLabel);
        const auto count = std::ranges::find_if(controls, [&](const ControlDefinition& control) {
            return FromGbk(control.name) == countLabel;
        });
        ASSERT_NE(count, controls.end());
        definition = MainWindowDefinition();
        definition.controls = std::span(&*count, 1);
        definition.menu = {};
        countName = count->name;
        host.LoadWindow(definition);
        label = host.window(WindowId::Main)->findChild<QLabel*>(countLabel);
        ASSERT_NE(label, nullptr);
    }

    WindowDefinition definition;
    std::string_view countName;  // as the host is given it: GBK
    ObservedHost host{&DispatchNothing};
    QLabel* label = nullptr;
};

TEST_F(CountLabelTest, WorkerThreadShowsTheCountOnTheStatusStrip) {
    site::SiteServer site("127.0.0.1", kTestSitePort);
    ASSERT_TRUE(site.Start());
    host.StartThread(&CountWorker);
    const QString expected =
        QString::number(site::kCounterStart[0] + 1) + QString::fromUtf8("人与您同在");
    EXPECT_TRUE(WaitUntil([&] { return label->text() == expected; }))
        << label->text().toStdString();
    EXPECT_EQ(site.Hits(1), site::kCounterStart[0] + 1);
    ASSERT_TRUE(WaitUntil([&] { return host.textsSet.load(std::memory_order_acquire) == 1; }));
}

// Many threads writing at once: every write lands on the user-interface thread, in order per
// thread, and the label ends with one of the last values written.
TEST_F(CountLabelTest, ConcurrentWritersFromManyThreads) {
    constexpr int kThreads = 4;
    constexpr int kWrites = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([this, t] {
            for (int i = 0; i <= kWrites; ++i) {
                const std::string text = std::to_string(t) + ":" + std::to_string(i);
                host.SetControlText(WindowId::Main, countName, Text(std::string_view(text)));
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    QCoreApplication::processEvents();
    QStringList finals;
    for (int t = 0; t < kThreads; ++t) finals << QStringLiteral("%1:%2").arg(t).arg(kWrites);
    EXPECT_TRUE(WaitUntil([&] { return finals.contains(label->text()); }, 5000))
        << label->text().toStdString();
}

}  // namespace
}  // namespace quorin
