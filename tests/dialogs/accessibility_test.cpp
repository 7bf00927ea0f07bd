// SPDX-License-Identifier: MIT
// What a screen reader finds in the portal and its two dialogs: the interfaces Qt's
// accessibility gives each widget, which are what a desktop's accessibility bridge reads. They
// answer without a bridge, so the test needs none.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QAccessibleInterface>
#include <optional>
#include <thread>

#include "platform/qt/display_text.h"
#include "tests/dialogs/dialogs_testing.h"

namespace quorin::testing {
namespace {

// The role a screen reader announces for each kind of control. A timer and the menu skin have
// no widget; a tab control is a frame whose tab bar (checked on its own) is what is read.
struct KindRole {
    ControlKind kind;
    QAccessible::Role role;
};
constexpr KindRole kRoles[] = {
    {ControlKind::Label, QAccessible::StaticText},
    {ControlKind::WebView, QAccessible::Client},  // the engine's own interface
    {ControlKind::ImageButton, QAccessible::Button},
    {ControlKind::PushButton, QAccessible::Button},
    {ControlKind::SkinnedPushButton, QAccessible::Button},
    {ControlKind::EditBox, QAccessible::EditableText},
};

std::optional<QAccessible::Role> RoleOf(ControlKind kind) {
    for (const KindRole& row : kRoles)
        if (row.kind == kind) return row.role;
    return std::nullopt;
}

QString NameOf(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The tab captions of a window's tab control, as a screen reader should read them: without
// the spaces that only widen the tabs.
QStringList Captions(const WindowDefinition& definition) {
    QStringList captions;
    for (const ControlDefinition& control : definition.controls)
        if (control.kind == ControlKind::TabControl)
            for (std::string_view caption : control.tabCaptions)
                captions << FromGbk(caption).trimmed();
    return captions;
}

// The name a control must be read out by: its tip or the name given for it, a button's
// caption, a label's text as it is now (the site replaces some), a page's tab caption.
QString ExpectedName(const WindowDefinition& definition, const ControlDefinition& control,
                     QWidget* widget) {
    if (!control.tip.empty()) return FromGbk(control.tip);
    if (!control.accessibleName.empty()) return FromGbk(control.accessibleName);
    if (auto* label = qobject_cast<QLabel*>(widget)) return OneLineForDisplay(label->text());
    if (control.kind == ControlKind::WebView) return Captions(definition).value(control.page - 1);
    return FromGbk(control.caption);
}

// Whether a screen reader walking up from the interface reaches the window's.
bool InsideWindow(QAccessibleInterface* iface, QAccessibleInterface* window) {
    for (int depth = 0; iface && depth < 20; ++depth, iface = iface->parent())
        if (iface == window) return true;
    return false;
}

void ExpectTabsReadable(QTabBar* tabBar, const QStringList& captions) {
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tabBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::PageTabList);
    QStringList tabs;
    for (int i = 0; i < bar->childCount(); ++i) {
        QAccessibleInterface* child = bar->child(i);
        if (child && child->role() == QAccessible::PageTab) tabs << child->text(QAccessible::Name);
    }
    EXPECT_EQ(tabs, captions);
}

// Every control a person sees in the window is read out with a name and the role of its kind,
// inside the window, which is read out by its name and role.
void ExpectReadable(SkinWindow* window, const WindowDefinition& definition, QAccessible::Role role,
                    const QString& name) {
    QAccessibleInterface* windowIface = QAccessible::queryAccessibleInterface(window);
    ASSERT_NE(windowIface, nullptr);
    EXPECT_EQ(windowIface->role(), role);
    EXPECT_EQ(windowIface->text(QAccessible::Name), name);

    int checked = 0;
    for (const ControlDefinition& control : definition.controls) {
        if (!control.visible || control.kind == ControlKind::Timer) continue;
        const QString objectName = FromGbk(control.name);
        SCOPED_TRACE(objectName.toStdString());
        QWidget* widget = window->findChild<QWidget*>(objectName);
        ASSERT_NE(widget, nullptr);
        if (auto* tabs = qobject_cast<SkinTabControl*>(widget)) {
            ExpectTabsReadable(tabs->tabBar(), Captions(definition));
            ++checked;
            continue;
        }
        const std::optional<QAccessible::Role> expectedRole = RoleOf(control.kind);
        ASSERT_TRUE(expectedRole.has_value()) << "no role expected for this kind";
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), *expectedRole);
        const QString expected = ExpectedName(definition, control, widget);
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(iface->text(QAccessible::Name), expected);
        EXPECT_TRUE(InsideWindow(iface, windowIface));
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

using AccessibilityTest = PortalTest;

TEST_F(AccessibilityTest, EveryWindowAndControlIsReadOutByNameAndRole) {
    // The portal: its title, its title and status strips, the tabs and their pages.
    ExpectReadable(portal, MainWindowDefinition(), QAccessible::Window, U("Quorin网络电视4"));

    // The About window has no title of its own: it is read out by the title on its skin.
    driver.Expect(IsWindowNamed("AboutWindow"), [&](QWidget*) {
        SkinWindow* about = host.window(WindowId::About);
        ASSERT_NE(about, nullptr);
        ExpectReadable(about, AboutWindowDefinition(), QAccessible::Dialog, U("关于Quorin"));
        QAccessibleInterface* box =
            QAccessible::queryAccessibleInterface(Child(about, about_window::kNoticeBox));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->state().readOnly);
        EXPECT_TRUE(box->state().multiLine);
        EXPECT_TRUE(box->text(QAccessible::Value).contains(U("Quorin工作室")));
        Click(Child(about, about_window::kOkButton));
    });
    host.LoadWindowModal(AboutWindowDefinition());
    EXPECT_TRUE(driver.acted());
    EXPECT_FALSE(driver.rescued());

    driver.Expect(IsWindowNamed("ExitConfirmWindow"), [&](QWidget*) {
        SkinWindow* exit = host.window(WindowId::ExitConfirm);
        ASSERT_NE(exit, nullptr);
        ExpectReadable(exit, ExitConfirmWindowDefinition(), QAccessible::Dialog,
                       U("退出Velmor网络电视"));
        Click(Child(exit, exit_window::kCancelButton));
    });
    host.LoadWindowModal(ExitConfirmWindowDefinition());
    EXPECT_TRUE(driver.acted());
    EXPECT_FALSE(driver.rescued());
}

// The popup is read out as the button that opens it, each submenu as its entry, and every entry
// as a menu item with its text, in the order of the definition.
TEST_F(AccessibilityTest, PopupMenuIsReadOutEntryByEntry) {
    QAccessibleInterface* popup = QAccessible::queryAccessibleInterface(Popup());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->role(), QAccessible::PopupMenu);
    EXPECT_EQ(popup->text(QAccessible::Name), U("主菜单"));

    // menus[n]: the interface of the menu that holds the entries of level n + 1.
    std::vector<QAccessibleInterface*> menus{popup};
    std::vector<int> nextChild{0};
    const auto items = MainWindowDefinition().menu;
    for (std::size_t i = 1; i < items.size(); ++i) {
        const MenuItemDefinition& item = items[i];
        const QString text = FromGbk(item.text);
        SCOPED_TRACE(text.toStdString());
        const auto level = static_cast<std::size_t>(item.level);
        ASSERT_LE(level, menus.size());
        menus.resize(level);
        nextChild.resize(level);
        QAccessibleInterface* menu = menus.back();
        ASSERT_LT(nextChild.back(), menu->childCount());
        QAccessibleInterface* entry = menu->child(nextChild.back()++);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->role(), QAccessible::MenuItem);
        EXPECT_EQ(entry->text(QAccessible::Name), text);
        const bool opensSubmenu = i + 1 < items.size() && items[i + 1].level > item.level;
        if (!opensSubmenu) continue;
        ASSERT_EQ(entry->childCount(), 1);
        QAccessibleInterface* submenu = entry->child(0);
        ASSERT_NE(submenu, nullptr);
        EXPECT_EQ(submenu->role(), QAccessible::PopupMenu);
        EXPECT_EQ(submenu->text(QAccessible::Name), text);
        menus.push_back(submenu);
        nextChild.push_back(0);
    }
    for (std::size_t n = 0; n < menus.size(); ++n)
        EXPECT_EQ(nextChild[n], menus[n]->childCount()) << "entries the definition has not";
}

// A label is read out as the one line it shows, whatever the site sent: an '&' is a character
// (not a mnemonic), line breaks are spaces, and a new text is read at once.
TEST_F(AccessibilityTest, LabelsReadOutTheLineTheyShow) {
    auto* notice = Child<QLabel>(portal, main_window::kNoticeLabel);
    ASSERT_NE(notice, nullptr);
    ASSERT_FALSE(notice->text().isEmpty());
    EXPECT_EQ(NameOf(notice), notice->text()) << "the notice the site published";

    const std::string_view noticeName = HostName(MainWindowDefinition(), main_window::kNoticeLabel);
    const std::string_view countName = HostName(MainWindowDefinition(), main_window::kCountLabel);
    ASSERT_FALSE(noticeName.empty());
    ASSERT_FALSE(countName.empty());
    struct Case {
        const char* sent;
        const char* read;
    };
    const Case cases[] = {
        {"News & more", "News & more"},
        {"A&&B &x", "A&&B &x"},
        {"first\r\nsecond\r\n", "first second"},
        {"tab\there", "tab here"},
    };
    for (const Case& c : cases) {
        host.SetControlText(WindowId::Main, noticeName, Text(c.sent));
        EXPECT_EQ(NameOf(notice), QString::fromUtf8(c.read)) << c.sent;
    }

    // A text set from a worker, as the site's reads are, is read once it shows.
    std::thread worker([&] { host.SetControlText(WindowId::Main, countName, Text("42")); });
    worker.join();
    auto* count = Child<QLabel>(portal, main_window::kCountLabel);
    ASSERT_TRUE(WaitUntil([&] { return count->text() == QStringLiteral("42"); }, 5000));
    EXPECT_EQ(NameOf(count), QStringLiteral("42"));
}

}  // namespace
}  // namespace quorin::testing
