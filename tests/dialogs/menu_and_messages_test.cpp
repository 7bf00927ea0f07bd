// SPDX-License-Identifier: MIT
// The title strip's menu button, the popup menu it opens, and the message boxes of its help
// and sponsor entries.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCursor>
#include <QFontInfo>
#include <QImage>
#include <QMessageBox>

#include "portal/handlers.h"
#include "tests/dialogs/dialogs_testing.h"

namespace quorin::testing {
namespace {

using MenuTest = PortalTest;

TEST_F(MenuTest, ButtonPopsUpTheMenuAtTheCursor) {
    QMenu* popup = PopUpWithButton();
    ASSERT_NE(popup, nullptr);
    QWidget* button = Child(portal, main_window::kMenuButton);
    EXPECT_EQ(popup->pos(), button->mapToGlobal(button->rect().center()));
    EXPECT_EQ(QApplication::activePopupWidget(), popup);
    // The top level item "文件" is the popup itself and never shows as an entry.
    EXPECT_EQ(VisibleEntries(popup),
              (QStringList{U("在线帮助"), U("赞助我们"), U("关于我们"), U("退出")}));
    popup->close();
}

TEST_F(MenuTest, SubmenusHoldTheirEntries) {
    struct Case {
        const char* entry;
        QStringList entries;
    };
    const Case cases[] = {
        {"在线帮助", {U("QQ群帮助"), U("邮箱帮助"), U("论坛帮助")}},
        {"赞助我们", {U("财付通赞助"), U("广告点击赞助")}},
        {"关于我们", {U("关于Quorin")}},
    };
    QMenu* popup = PopUpWithButton();
    ASSERT_NE(popup, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        QMenu* submenu = OpenSubmenu(popup, U(c.entry));
        ASSERT_NE(submenu, nullptr);
        EXPECT_EQ(VisibleEntries(submenu), c.entries);
        // It opens beside its entry, not over the popup.
        EXPECT_GE(submenu->x(), popup->geometry().right() - 4);
    }
    EXPECT_EQ(Entry(popup, U("退出"))->menu(), nullptr);
    popup->close();
}

// The menu skin's palette: [0] background, [8] outer frame; its font is 12 pixels.
TEST_F(MenuTest, MenusWearTheSkin) {
    QMenu* popup = PopUpWithButton();
    ASSERT_NE(popup, nullptr);
    QMenu* submenu = OpenSubmenu(popup, U("在线帮助"));
    ASSERT_NE(submenu, nullptr);
    for (QMenu* menu : {popup, submenu}) {
        SCOPED_TRACE(menu->objectName().toStdString());
        EXPECT_EQ(menu->font().pixelSize(), 12);
        EXPECT_EQ(QFontInfo(menu->font()).pixelSize(), 12);
        const QImage shot = menu->grab().toImage();
        EXPECT_EQ(QColor(shot.pixel(0, 0)), QColor(141, 141, 141));
        EXPECT_EQ(QColor(shot.pixel(2, shot.height() / 2)), QColor(249, 248, 247));
        EXPECT_EQ(QColor(shot.pixel(shot.width() - 3, 2)), QColor(249, 248, 247));
    }
    popup->close();
}

// Every entry runs its handler once the menu has closed, never inside the menu.
TEST_F(MenuTest, EntriesRunTheirHandlerAfterTheMenuClosed) {
    struct Case {
        const char* submenu;  // null for an entry of the popup itself
        const char* entry;
    };
    const Case cases[] = {
        {"在线帮助", "QQ群帮助"},   {"在线帮助", "邮箱帮助"},     {"在线帮助", "论坛帮助"},
        {"赞助我们", "财付通赞助"}, {"赞助我们", "广告点击赞助"}, {"关于我们", "关于Quorin"},
        {nullptr, "退出"},
    };
    for (const Case& c : cases)
        Recorder::held << U(c.entry);  // which handler is called counts here
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        Recorder::calls.clear();
        QMenu* popup = PopUpWithButton();
        ASSERT_NE(popup, nullptr);
        QMenu* menu = c.submenu ? OpenSubmenu(popup, U(c.submenu)) : popup;
        ASSERT_NE(menu, nullptr);
        Recorder::calls.clear();
        ClickEntry(menu, Entry(menu, U(c.entry)));
        EXPECT_TRUE(Recorder::calls.empty()) << "the handler ran inside the menu";
        ASSERT_TRUE(WaitUntil([] { return !Recorder::calls.empty(); }, 5000));
        ASSERT_EQ(Recorder::calls.size(), 1u);
        EXPECT_EQ(Recorder::calls[0].window, WindowId::Main);
        EXPECT_EQ(Recorder::calls[0].source, U(c.entry));
        EXPECT_EQ(Recorder::calls[0].event, Event::Clicked);
        EXPECT_FALSE(Recorder::calls[0].popupOpen);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_FALSE(menu->isVisible());
    }
}

// The submenu that holds a menu entry (GBK, as in the definition).
std::string_view SubmenuOf(std::string_view entry) {
    std::string_view submenu;
    for (const MenuItemDefinition& item : MainWindowDefinition().menu) {
        if (item.level == 1) submenu = item.text;
        if (item.text == entry) return submenu;
    }
    return {};
}

// The help and sponsor entries each show their message in one modal box: its title, its text
// with line breaks, one OK button and no icon.
TEST_F(MenuTest, HelpAndSponsorEntriesShowTheirMessage) {
    ASSERT_EQ(MenuMessages().size(), 5u);
    const PortalState before = State();
    for (const MenuMessage& message : MenuMessages()) {
        const QString entry = FromGbk(message.entry);
        SCOPED_TRACE(entry.toStdString());
        QMenu* popup = PopUpWithButton();
        ASSERT_NE(popup, nullptr);
        QMenu* submenu = OpenSubmenu(popup, FromGbk(SubmenuOf(message.entry)));
        ASSERT_NE(submenu, nullptr);

        struct Seen {
            QString title, text;
            int buttons = 0;
            bool okOnly = false, modal = false, plain = false, buttonPicture = true;
            QMessageBox::Icon icon = QMessageBox::Information;
            QWidget* parent = nullptr;
        } seen;
        driver.Expect(IsMessageBox, [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            seen = {box->windowTitle(),
                    box->text(),
                    static_cast<int>(box->buttons().size()),
                    box->standardButtons() == QMessageBox::Ok,
                    box->isModal(),
                    box->textFormat() == Qt::PlainText,
                    !box->button(QMessageBox::Ok)->icon().isNull(),
                    box->icon(),
                    box->parentWidget()};
            Click(box->button(QMessageBox::Ok));
        });
        ClickEntry(submenu, Entry(submenu, entry));
        ASSERT_TRUE(WaitUntil([&] { return driver.finished(); }));
        EXPECT_TRUE(driver.acted());
        EXPECT_FALSE(driver.rescued()) << "OK did not close the box";
        EXPECT_EQ(seen.title, FromGbk(std::string_view(message.title)));
        EXPECT_EQ(seen.text, FromGbk(std::string_view(message.text))
                                 .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        EXPECT_FALSE(seen.text.contains(u'\r'));
        EXPECT_EQ(seen.buttons, 1);
        EXPECT_TRUE(seen.okOnly);
        EXPECT_TRUE(seen.modal);
        EXPECT_TRUE(seen.plain);
        EXPECT_FALSE(seen.buttonPicture) << "the OK button wears the style's stock picture";
        EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
        EXPECT_EQ(seen.parent, portal);
    }
    EXPECT_EQ(State(), before);
}

}  // namespace
}  // namespace quorin::testing
