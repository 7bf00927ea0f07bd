// SPDX-License-Identifier: MIT
// The About and exit confirmation windows as the Qt host builds them from their definitions.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <optional>
#include <thread>

#include "assets/skin_palette.h"
#include "tests/dialogs/dialogs_testing.h"

namespace quorin::testing {
namespace {

const QColor kLinkBlue(0, 136, 255);

// What the host gave a control's widget besides its place (ExpectPlacedAsDefined checks that).
struct ControlCase {
    std::string_view name;
    const char* caption = nullptr;  // labels, push buttons, edit box
    std::optional<QColor> color{};  // labels: text colour
    int fontPixels = 0;             // 0: the default font
    bool bold = false;
    const char* tip = nullptr;  // image buttons: tooltip and accessible name
    bool handCursor = false;
};

// A label's caption shows whole: it fits at its size or a little smaller (a label draws a line
// up to three pixels smaller before it cuts it short).
bool ShownWhole(const QLabel* label) {
    QFont font = label->font();
    for (int pixels = QFontInfo(font).pixelSize(), smallest = pixels - 3; pixels >= smallest;
         --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(label->text()) <= label->width()) return true;
    }
    return false;
}

QString CaptionOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) return edit->toPlainText();
    return {};
}

void ExpectControls(SkinWindow* window, std::span<const ControlCase> cases) {
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(U(c.name).toStdString());
        QWidget* widget = Child(window, c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->isVisible());
        if (c.caption) {
            EXPECT_EQ(CaptionOf(widget), U(c.caption));
        }
        if (c.color) {
            EXPECT_EQ(widget->palette().color(QPalette::WindowText), *c.color);
        }
        if (c.fontPixels) {
            EXPECT_EQ(widget->font().pixelSize(), c.fontPixels);
            EXPECT_EQ(widget->font().bold(), c.bold);
        } else {
            EXPECT_EQ(widget->font(), QApplication::font());
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_TRUE(ShownWhole(label)) << "cut short: " << label->text().toStdString();
        }
        if (c.tip) {
            EXPECT_EQ(widget->toolTip(), U(c.tip));
            EXPECT_EQ(widget->accessibleName(), U(c.tip));
        }
        EXPECT_EQ(widget->cursor().shape() == Qt::PointingHandCursor, c.handCursor);
    }
}

// A dialog is a frameless application-modal window of its definition's size, over the portal's
// centre.
void ExpectDialogFrame(SkinWindow* dialog, const SkinWindow* portal,
                       const WindowDefinition& definition, const QString& title) {
    EXPECT_EQ(dialog->size(), QSize(definition.width, definition.height));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(dialog->windowTitle(), title);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(dialog->isVisible());
    const QPoint offset = dialog->frameGeometry().center() - portal->frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}

const char* const kStatement =
    "   "
    "本软件由Quorin工作室独立编写，Quorin工作室享有本软件的全部权利。对恶意破解、修改或擅自传播本软"
    "件者，"
    "我们将通过法律手段追究其责任。本软件所播放的全部内容均来自互联网，与Quorin工作室无关。"
    "欢迎加入官方QQ群：12345678，与大家一起交流！";

using DialogWindowTest = PortalTest;

TEST_F(DialogWindowTest, AboutWindowAsDefined) {
    const QByteArray siteLink = "http://127.0.0.1:" + QByteArray::number(kTestSitePort);
    const ControlCase cases[] = {
        {.name = about_window::kCloseButton, .tip = "关闭"},
        {.name = about_window::kOkButton, .tip = "确定"},
        {.name = about_window::kSiteLabel,
         .caption = siteLink.constData(),
         .color = kLinkBlue,
         .fontPixels = 12,
         .bold = true},
        {.name = about_window::kNoticeBox, .caption = kStatement},
        {.name = about_window::kCopyrightLabel,
         .caption = "Copyright (c) Quorin Studio. All Rights Reserved.",
         .color = kLinkBlue,
         .fontPixels = 12,
         .bold = true},
        {.name = about_window::kRightsLabel,
         .caption = "Quorin工作室 版权所有  作者QQ：87654321",
         .color = kLinkBlue},
        {.name = about_window::kVersionLabel,
         .caption = "Quorin网络电视4 — V4.0.1",
         .color = kLinkBlue,
         .fontPixels = 14,
         .bold = true},
        {.name = about_window::kTitleLabel,
         .caption = "关于Quorin",
         .color = QColor(Qt::white),
         .fontPixels = 14,
         .bold = true},
    };
    driver.Expect(IsWindowNamed("AboutWindow"), [&](QWidget*) {
        SkinWindow* about = host.window(WindowId::About);
        ASSERT_NE(about, nullptr);
        ExpectDialogFrame(about, portal, AboutWindowDefinition(), {});
        ExpectPlacedAsDefined(about, AboutWindowDefinition());
        ExpectControls(about, cases);
        Click(Child(about, about_window::kOkButton));
    });
    host.LoadWindowModal(AboutWindowDefinition());
    EXPECT_TRUE(driver.acted());
    EXPECT_FALSE(driver.rescued());
}

// The statement can be read, scrolled, selected and copied, but not changed.
TEST_F(DialogWindowTest, AboutStatementIsReadOnlyButSelectable) {
    driver.Expect(IsWindowNamed("AboutWindow"), [&](QWidget*) {
        SkinWindow* about = host.window(WindowId::About);
        auto* edit = Child<QPlainTextEdit>(about, about_window::kNoticeBox);
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::white));
        EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::black));
        EXPECT_TRUE(edit->verticalScrollBar()->isVisible());
        EXPECT_GT(edit->verticalScrollBar()->maximum(), 0)
            << "the statement fits: nothing to scroll";
        EXPECT_FALSE(edit->horizontalScrollBar()->isVisible());

        QApplication::clipboard()->setText(U("before"));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(edit->textCursor().selectedText(), U(kStatement));
        EXPECT_EQ(QApplication::clipboard()->text(), U(kStatement));

        QTest::keyClicks(edit, QStringLiteral("abc"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->toPlainText(), U(kStatement));
        Click(Child(about, about_window::kOkButton));
    });
    host.LoadWindowModal(AboutWindowDefinition());
    EXPECT_TRUE(driver.acted());
    EXPECT_FALSE(driver.rescued());
}

// Each opening builds the window afresh from its definition.
TEST_F(DialogWindowTest, SecondAboutShowsTheDefinitionAgain) {
    QPointer<SkinWindow> first;
    driver.Expect(IsWindowNamed("AboutWindow"), [&](QWidget*) {
        first = host.window(WindowId::About);
        first->setProperty("opened", 1);
        auto* edit = Child<QPlainTextEdit>(first, about_window::kNoticeBox);
        edit->setPlainText(QStringLiteral("changed in the first window"));
        edit->selectAll();
        Click(Child(first, about_window::kOkButton));
    });
    host.LoadWindowModal(AboutWindowDefinition());
    ASSERT_TRUE(driver.acted());
    EXPECT_TRUE(first.isNull()) << "the first window outlived its closing";
    EXPECT_EQ(host.window(WindowId::About), nullptr);

    driver.Expect(IsWindowNamed("AboutWindow"), [&](QWidget*) {
        SkinWindow* second = host.window(WindowId::About);
        ASSERT_NE(second, nullptr);
        EXPECT_FALSE(second->property("opened").isValid());
        auto* edit = Child<QPlainTextEdit>(second, about_window::kNoticeBox);
        EXPECT_EQ(edit->toPlainText(), U(kStatement));
        EXPECT_FALSE(edit->textCursor().hasSelection());
        Click(Child(second, about_window::kOkButton));
    });
    host.LoadWindowModal(AboutWindowDefinition());
    EXPECT_TRUE(driver.acted());
    EXPECT_FALSE(driver.rescued());
}

TEST_F(DialogWindowTest, ExitWindowAsDefined) {
    const ControlCase cases[] = {
        {.name = exit_window::kCloseButton, .tip = "关闭"},
        {.name = exit_window::kCancelButton, .caption = "取消退出", .handCursor = true},
        {.name = exit_window::kConfirmButton, .caption = "确认退出", .handCursor = true},
        {.name = exit_window::kQuestionLabel,
         .caption = "请您确认是否退出Quorin网络电视？",
         .color = QColor(Qt::black),
         .fontPixels = 12,
         .bold = true},
        {.name = exit_window::kTitleLabel,
         .caption = "您确认退出吗？",
         .color = QColor(Qt::white),
         .fontPixels = 12,
         .bold = true},
    };
    driver.Expect(IsWindowNamed("ExitConfirmWindow"), [&](QWidget*) {
        SkinWindow* exit = host.window(WindowId::ExitConfirm);
        ASSERT_NE(exit, nullptr);
        ExpectDialogFrame(exit, portal, ExitConfirmWindowDefinition(), U("退出Velmor网络电视"));
        ExpectPlacedAsDefined(exit, ExitConfirmWindowDefinition());
        ExpectControls(exit, cases);
        for (std::string_view button : {exit_window::kConfirmButton, exit_window::kCancelButton})
            EXPECT_EQ(Child(exit, button)->focusPolicy(), Qt::StrongFocus) << button;

        // The picture is one column wider than the window: it is drawn unscaled and its last
        // column is cut, so wherever no control covers it the window shows the picture's own
        // pixels, the frame in its last column included.
        const QImage picture = QImage(QStringLiteral(":/assets/exit_background.bmp"))
                                   .convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), QSize(340, 204));
        const QImage shot = exit->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shot.size(), QSize(339, 204));
        QRegion covered;
        for (const QWidget* child : exit->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible()) covered += child->geometry();
        int compared = 0, differing = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                if (covered.contains(QPoint(x, y))) continue;
                ++compared;
                differing += shot.pixel(x, y) != picture.pixel(x, y);
            }
        }
        EXPECT_GT(compared, 339 * 204 / 2);
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(QColor(shot.pixel(338, 100)),
                  QColor(skin::kBorder.red, skin::kBorder.green, skin::kBorder.blue))
            << "no frame on the right";
        Click(Child(exit, exit_window::kCancelButton));
    });
    host.LoadWindowModal(ExitConfirmWindowDefinition());
    EXPECT_TRUE(driver.acted());
    EXPECT_FALSE(driver.rescued());
}

// A text goes to the control of that name in the window named, whatever the control's kind,
// and never to a control of the same name in another window: the dialogs' labels are named as
// the portal's are. Once the window is closed its texts go nowhere, those from a worker too.
TEST_F(DialogWindowTest, TextsGoToTheNamedControlOfTheWindowNamed) {
    struct Dialog {
        WindowId id;
        const WindowDefinition& definition;
    };
    const Dialog dialogs[] = {{WindowId::About, AboutWindowDefinition()},
                              {WindowId::ExitConfirm, ExitConfirmWindowDefinition()}};
    // No dialog has a control of this name; texts apply in the order they were set, so once the
    // button shows a text sent after others, those others have been applied.
    const std::string_view countButton =
        HostName(MainWindowDefinition(), main_window::kCountButton);
    ASSERT_FALSE(countButton.empty());
    auto* marker = Child<QAbstractButton>(portal, main_window::kCountButton);
    ASSERT_NE(marker, nullptr);

    for (const Dialog& dialog : dialogs) {
        SCOPED_TRACE(std::string(dialog.definition.name));
        const auto controls = dialog.definition.controls;
        driver.Expect(IsWindowNamed(dialog.definition.name), [&](QWidget*) {
            SkinWindow* window = host.window(dialog.id);
            ASSERT_NE(window, nullptr);
            const PortalState portalBefore = State();
            QStringList sent;
            for (const ControlDefinition& control : controls) {
                QWidget* widget = window->findChild<QWidget*>(FromGbk(control.name));
                ASSERT_NE(widget, nullptr) << FromGbk(control.name).toStdString();
                const std::string text = "text " + std::to_string(sent.size());
                sent << QString::fromStdString(text);
                host.SetControlText(dialog.id, control.name, Text(text.c_str()));
                EXPECT_EQ(CaptionOf(widget), sent.back()) << FromGbk(control.name).toStdString();
            }
            EXPECT_EQ(State(), portalBefore) << "a dialog's text reached the portal";

            const auto dialogTexts = [&] {
                QStringList texts;
                for (const ControlDefinition& control : controls)
                    texts << CaptionOf(window->findChild<QWidget*>(FromGbk(control.name)));
                return texts;
            };
            for (const ControlDefinition& control : controls)
                host.SetControlText(WindowId::Main, control.name, Text("for the portal"));
            EXPECT_EQ(dialogTexts(), sent) << "a text for the portal reached the dialog";

            std::thread([&] {
                host.SetControlText(dialog.id, controls.front().name, Text("from a worker"));
            }).join();
            sent.front() = QStringLiteral("from a worker");
            EXPECT_TRUE(WaitUntil([&] { return dialogTexts() == sent; }, 5000))
                << dialogTexts().join(u'|').toStdString();
            host.CloseWindow(dialog.id);
        });
        host.LoadWindowModal(dialog.definition);
        ASSERT_TRUE(driver.acted());
        EXPECT_FALSE(driver.rescued());
        ASSERT_EQ(host.window(dialog.id), nullptr);

        const PortalState portalBefore = State();
        const std::string markerText = "after " + std::string(dialog.definition.name);
        for (const ControlDefinition& control : controls)
            host.SetControlText(dialog.id, control.name, Text("too late"));
        std::thread([&] {
            for (const ControlDefinition& control : controls)
                host.SetControlText(dialog.id, control.name, Text("too late from a worker"));
            host.SetControlText(WindowId::Main, countButton, Text(markerText.c_str()));
        }).join();
        ASSERT_TRUE(
            WaitUntil([&] { return marker->text() == QString::fromStdString(markerText); }, 5000));
        EXPECT_EQ(State(), portalBefore) << "a closed dialog's text reached the portal";
    }
}

}  // namespace
}  // namespace quorin::testing
