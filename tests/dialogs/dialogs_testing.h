// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "app/window_registry.h"
#include "platform/qt/gbk.h"
#include "platform/qt/qt_ui_host.h"
#include "tests/support/gui_testing.h"
#include "tests/support/test_host.h"
#include "tools/site/site_server.h"

namespace quorin::testing {

inline QString U(std::string_view utf8) {
    return ObjectName(utf8);
}

// One handler call as the host asked for it.
struct DispatchRecord {
    WindowId window{};
    QString source;  // the control or menu entry, converted from GBK
    Event event{};
    bool popupOpen = false;  // a popup menu was still open when the handler was called
};

// The program's own dispatch, with every call recorded. The sources a test puts in `held` are
// only recorded.
struct Recorder {
    static inline std::vector<DispatchRecord> calls;
    static inline QStringList held;

    static void Reset() {
        calls.clear();
        held.clear();
    }

    static bool Dispatch(UiHost& host, WindowId window, std::string_view source, Event event) {
        const QString name = FromGbk(source);
        calls.push_back({window, name, event, QApplication::activePopupWidget() != nullptr});
        if (held.contains(name)) return true;
        return quorin::Dispatch(host, window, source, event);
    }

    static int Count(WindowId window, const QString& source) {
        int n = 0;
        for (const DispatchRecord& call : calls)
            n += call.window == window && call.source == source;
        return n;
    }
};

// The host's modal operations (message boxes, dialogs) block in event loops of their own, so a
// test reaches the modal window from a timer: `act` runs once, on the first modal widget that
// `match` accepts. Whatever is still modal when the deadline passes is closed, so a test that
// fails never hangs; rescued() then says so.
class ModalDriver {
  public:
    explicit ModalDriver(QtUiHost& host) : host_(host) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }

    void Expect(std::function<bool(QWidget*)> match, std::function<void(QWidget*)> act,
                int deadlineMs = 15000) {
        match_ = std::move(match);
        act_ = std::move(act);
        acted_ = rescued_ = false;
        deadline_.setRemainingTime(deadlineMs);
        timer_.start();
    }

    bool acted() const { return acted_; }
    bool rescued() const { return rescued_; }
    // The expected modal window came, was handled, and nothing is modal any more.
    bool finished() const {
        return (acted_ || rescued_) && QApplication::activeModalWidget() == nullptr;
    }
    void Stop() { timer_.stop(); }

  private:
    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!acted_ && modal && match_(modal)) {
            acted_ = true;
            act_(modal);
            return;
        }
        if (!deadline_.hasExpired()) return;
        if (!modal) {
            timer_.stop();
            return;
        }
        rescued_ = true;
        for (int i = 0; i < 5 && QApplication::activeModalWidget(); ++i) {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box->done(0);
            } else {
                host_.CloseWindow(WindowId::About);
                host_.CloseWindow(WindowId::ExitConfirm);
            }
        }
    }

    QtUiHost& host_;
    QTimer timer_;
    QDeadlineTimer deadline_;
    std::function<bool(QWidget*)> match_;
    std::function<void(QWidget*)> act_;
    bool acted_ = false;
    bool rescued_ = false;
};

inline std::function<bool(QWidget*)> IsWindowNamed(std::string_view name) {
    return [name = U(name)](QWidget* widget) { return widget->objectName() == name; };
}

inline bool IsMessageBox(QWidget* widget) {
    return qobject_cast<QMessageBox*>(widget) != nullptr;
}

// A control's name as the host is given it: GBK, as the definition holds it.
inline std::string_view HostName(const WindowDefinition& definition, std::string_view utf8) {
    for (const ControlDefinition& control : definition.controls)
        if (FromGbk(control.name) == U(utf8)) return control.name;
    return {};
}

template <typename T = QWidget>
T* Child(const QWidget* window, std::string_view name) {
    return window ? window->findChild<T*>(U(name)) : nullptr;
}

inline void Click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The texts of a menu's entries that show, in order.
inline QStringList VisibleEntries(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (action->isVisible()) texts << action->text();
    return texts;
}

inline QAction* Entry(const QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text) return action;
    return nullptr;
}

// Input through the test's own X server, as a person's hands give it (XTest, through xdotool).
// Menus are opened and picked from this way: Qt's simulated events bypass the window system,
// and from Qt 6.8 on a menu opened by one takes no pointer grab, so it closes on a click
// instead of acting on it. The events arrive as the event loop runs, as a person's do.
inline void Xdotool(const QStringList& arguments) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(xdotool.waitForFinished(10000)) << "xdotool did not end";
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
}

// The pointer moves to a point of the screen, then a button (1 left, 3 right) goes down and up.
inline void PointerClick(QPoint global, int button = 1) {
    QCursor::setPos(global);
    ASSERT_TRUE(WaitUntil([&] { return QCursor::pos() == global; }, 5000));
    Xdotool({QStringLiteral("click"), QString::number(button)});
}

// Clicks an entry with the pointer, as a person picks it.
inline void ClickEntry(QMenu* menu, QAction* action) {
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(menu->isVisible());
    PointerClick(menu->mapToGlobal(menu->actionGeometry(action).center()));
}

// The portal, built by the Qt host from its definition, with its creation handler run against
// the loopback site; the count worker has finished before a test starts, so the portal only
// changes when a test changes it.
class PortalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Recorder::Reset();
        ASSERT_TRUE(site.Start()) << "port " << kTestSitePort << " is taken";
        host.LoadWindow(MainWindowDefinition());
        portal = host.window(WindowId::Main);
        ASSERT_NE(portal, nullptr);
        ASSERT_TRUE(WaitUntil([&] {
            return Child<QLabel>(portal, main_window::kCountLabel)
                ->text()
                .endsWith(U("人与您同在"));
        })) << Child<QLabel>(portal, main_window::kCountLabel)->text().toStdString();
    }

    void TearDown() override { driver.Stop(); }

    QMenu* Popup() const { return host.menu(WindowId::Main, MainWindowDefinition().menu[0].text); }

    // Pops the menu up with the title button, at a cursor put on that button.
    QMenu* PopUpWithButton() {
        QWidget* button = Child(portal, main_window::kMenuButton);
        const QPoint cursor = button->mapToGlobal(button->rect().center());
        PointerClick(cursor);
        if (::testing::Test::HasFatalFailure()) return nullptr;
        QMenu* popup = Popup();
        if (!popup || !WaitUntil([&] { return popup->isVisible(); }, 5000)) return nullptr;
        return popup;
    }

    // Opens a submenu of the popup with a click on its entry.
    static QMenu* OpenSubmenu(QMenu* popup, const QString& text) {
        QAction* action = Entry(popup, text);
        if (!action || !action->menu()) return nullptr;
        ClickEntry(popup, action);
        QMenu* submenu = action->menu();
        return WaitUntil([&] { return submenu->isVisible(); }, 5000) ? submenu : nullptr;
    }

    // What must not change while a dialog is open: the tab page shown and the strips' texts.
    struct PortalState {
        int tab = -1;
        QStringList labels;
        bool visible = false;
        friend bool operator==(const PortalState&, const PortalState&) = default;
    };
    PortalState State() const {
        PortalState state;
        state.tab = Child<SkinTabControl>(portal, main_window::kTabs)->tabBar()->currentIndex();
        for (std::string_view name : {main_window::kTitleLabel, main_window::kCountCaptionLabel,
                                      main_window::kCountLabel, main_window::kNoticeLabel})
            state.labels << Child<QLabel>(portal, name)->text();
        state.visible = portal->isVisible();
        return state;
    }

    site::SiteServer site{"127.0.0.1", kTestSitePort};
    TestQtUiHost host{&Recorder::Dispatch};
    ModalDriver driver{host};
    SkinWindow* portal = nullptr;
};

}  // namespace quorin::testing
