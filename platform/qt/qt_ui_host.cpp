// SPDX-License-Identifier: MIT
#include "platform/qt/qt_ui_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QThread>
#include <utility>

#include "platform/http/http_get.h"
#include "platform/process/process_life.h"
#include "platform/qt/controls/controls.h"
#include "platform/qt/display_text.h"
#include "platform/qt/gbk.h"
#include "platform/qt/qt_proxy.h"
#include "platform/qt/retry_timer.h"
#include "platform/qt/url.h"
#include "platform/qt/web_pages.h"

namespace quorin {
namespace {

// Whether the latest read made on this thread got an answer (see UiHost::LastReadAnswered).
thread_local bool tLastReadAnswered = true;

// What every widget of a control has, whatever its kind.
void GiveSharedProperties(QWidget& widget, const ControlDefinition& control, QPoint origin) {
    widget.setObjectName(FromGbk(control.name));
    if (!control.font.face.empty()) widget.setFont(MakeFont(control.font));
    widget.setGeometry(QRect(origin, QSize(control.width, control.height)));
    widget.setFocusPolicy(control.focusable ? Qt::StrongFocus : Qt::NoFocus);
    if (control.handCursor) widget.setCursor(Qt::PointingHandCursor);
    if (!control.tip.empty()) {
        widget.setToolTip(FromGbk(control.tip));
        widget.setAccessibleName(FromGbk(control.tip));
    }
    if (!control.accessibleName.empty()) widget.setAccessibleName(FromGbk(control.accessibleName));
    widget.setVisible(control.visible);
}

// Sets the host's menu anchor for its own life, then puts back the one before: an anchor set
// around a handler holds for that handler's calls, and one put aside around a nested event
// loop comes back once the loop is over.
class ScopedMenuAnchor {
  public:
    ScopedMenuAnchor(QPointer<QWidget>& anchor, QWidget* value)
        : anchor_(anchor), before_(std::exchange(anchor, value)) {}
    ~ScopedMenuAnchor() { anchor_ = before_; }
    ScopedMenuAnchor(const ScopedMenuAnchor&) = delete;
    ScopedMenuAnchor& operator=(const ScopedMenuAnchor&) = delete;

  private:
    QPointer<QWidget>& anchor_;
    QPointer<QWidget> before_;
};

}  // namespace

QtUiHost::QtUiHost(Dispatcher dispatch, ProcessLife& process, WebPages& web)
    : dispatch_(dispatch), process_(process), web_(web) {}

QtUiHost::~QtUiHost() {
    for (auto& [id, record] : windows_) delete record.widget.data();
}

Bytes QtUiHost::HttpReadFile(const Text& url) {
    // Each address goes the way Qt's network configuration sends it, as the pages do; asked
    // here, on the reading thread, for the answer may take a while.
    HttpResult result = HttpGet(url, {}, HttpRoute{&QtProxyFor});
    tLastReadAnswered = result.outcome != HttpOutcome::NoAnswer;
    return result.outcome == HttpOutcome::Body ? std::move(result.body) : Bytes{};
}

bool QtUiHost::LastReadAnswered() {
    return tLastReadAnswered;
}

void QtUiHost::retryWaitingReads() {
    for (auto& [routine, retry] : retries_) retry->runNow();
}

void QtUiHost::RetryLater(Routine routine) {
    // The timers live on the user-interface thread; a worker's request is handed over there.
    QMetaObject::invokeMethod(
        this,
        [this, routine] {
            RetryTimer*& retry = retries_[routine];
            if (!retry) retry = new RetryTimer(this);
            retry->schedule([this, routine] { StartThread(routine); });
        },
        Qt::QueuedConnection);
}

void QtUiHost::SetControlText(WindowId window, std::string_view control, const Text& text) {
    QString value = FromGbk(text);
    if (QThread::currentThread() == thread()) {
        setTextNow(window, control, value);
        return;
    }
    // The hand-over goes through a mutex of our own, so it is ordered for ThreadSanitizer too
    // (Qt's own event queue is not instrumented); the texts apply in the order they were set,
    // and one queued call applies all that are waiting.
    const std::lock_guard lock(pendingMutex_);
    pendingTexts_.push_back({window, std::string(control), std::move(value)});
    if (pendingTexts_.size() == 1)
        QMetaObject::invokeMethod(this, "applyPendingTexts", Qt::QueuedConnection);
}

void QtUiHost::applyPendingTexts() {
    std::vector<PendingText> texts;
    {
        const std::lock_guard lock(pendingMutex_);
        texts.swap(pendingTexts_);
    }
    for (const PendingText& pending : texts)
        setTextNow(pending.window, pending.control, pending.text);
}

void QtUiHost::setTextNow(WindowId window, std::string_view control, const QString& text) {
    const auto it = windows_.find(window);
    if (it == windows_.end() || !it->second.widget) return;
    QWidget* target = it->second.control(control);
    if (auto* label = qobject_cast<QLabel*>(target)) {
        label->setText(text);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(target)) {
        edit->setPlainText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(target)) {
        button->setText(text);
    }
}

void QtUiHost::ShowMessage(const Text& text, int, const Text& title) {
    const ScopedMenuAnchor ownLoop(menuAnchor_, nullptr);
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent) parent = window(WindowId::Main);
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("message"));
    box.setWindowTitle(FromGbk(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(FromGbk(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    // A plain 确定 button: the style's stock button pictures don't belong in the program's boxes.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.exec();
}

SkinWindow* QtUiHost::build(const WindowDefinition& definition, QWidget* parent,
                            OpenWindow& record) {
    auto* window = new SkinWindow(Picture(definition.background), parent != nullptr, parent);
    record.widget = window;
    record.controls.clear();
    window->setObjectName(FromGbk(definition.name));
    window->setWindowTitle(FromGbk(definition.title));
    window->setFixedSize(definition.width, definition.height);
    if (!definition.icon.empty())
        window->setWindowIcon(QIcon(QStringLiteral(":/assets/") + FromGbk(definition.icon)));
    const WindowId id = definition.id;
    if (!definition.closeControl.empty()) {
        window->onCloseRequest = [this, id, source = std::string(definition.closeControl)] {
            dispatchLater(id, source, Event::Clicked);
        };
    }

    const auto contextOf = [&](const ControlDefinition& control, QWidget* parentWidget) {
        return ControlContext{control,
                              parentWidget,
                              window,
                              this,
                              [this, id, source = std::string(control.name)](Event event) {
                                  dispatch_(*this, id, source, event);
                              },
                              web_};
    };

    // Containers come first, whatever their place in the list, so their pages can take children.
    SkinTabControl* tabs = nullptr;
    for (const ControlDefinition& control : definition.controls) {
        const ControlKindInfo& kind = InfoOf(control.kind);
        if (!kind.container) continue;
        QWidget* widget = kind.make(contextOf(control, window));
        widget->setObjectName(FromGbk(control.name));
        widget->setGeometry(control.left, control.top, control.width, control.height);
        record.controls.emplace(std::string(control.name), widget);
        tabs = qobject_cast<SkinTabControl*>(widget);
    }

    for (const ControlDefinition& control : definition.controls) {
        const ControlKindInfo& kind = InfoOf(control.kind);
        if (kind.container) continue;
        QWidget* parentWidget = window;
        QPoint origin(control.left, control.top);
        if (control.page > 0 && tabs) {
            parentWidget = tabs->page(control.page - 1);
            origin.ry() -= tabs->tabBarHeight();
        }
        QWidget* widget = kind.make(contextOf(control, parentWidget));
        if (!widget) continue;
        GiveSharedProperties(*widget, control, origin);
        record.controls.emplace(std::string(control.name), widget);
        // A page is read out under the name of its tab: the view is all the page holds.
        if (control.kind == ControlKind::WebView && control.page > 0 && tabs &&
            widget->accessibleName().isEmpty())
            widget->setAccessibleName(tabs->tabBar()->accessibleTabName(control.page - 1));
    }

    // A window whose title is drawn only on its skin is named after what it draws there.
    if (definition.title.empty() && !definition.titleControl.empty()) {
        if (const auto* label = qobject_cast<QLabel*>(record.control(definition.titleControl)))
            window->setAccessibleName(OneLineForDisplay(label->text()));
    }
    return window;
}

void QtUiHost::buildMenus(const WindowDefinition& definition, OpenWindow& record) {
    QString styleSheet;
    for (const ControlDefinition& control : definition.controls)
        if (control.kind == ControlKind::MenuSkin) styleSheet = MenuStyleSheet(control);

    // A popup is read out as what opens it: the menu button, whose tip names it; a window
    // without one names it after its hidden top-level entry.
    QString popupName;
    for (const ControlDefinition& control : definition.controls)
        if (!definition.menuControl.empty() && control.name == definition.menuControl)
            popupName = FromGbk(control.tip);

    // levels[n] is the menu that takes the children of the latest entry of level n.
    std::vector<QMenu*> levels;
    const auto items = definition.menu;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItemDefinition& item = items[i];
        const bool opensSubmenu = i + 1 < items.size() && items[i + 1].level > item.level;
        if (item.level == 0) {
            auto* popup = new QMenu(record.widget);
            popup->setObjectName(FromGbk(item.text));
            popup->setStyleSheet(styleSheet);
            popup->setAccessibleName(popupName.isEmpty() ? FromGbk(item.text) : popupName);
            record.menus[std::string(item.text)] = popup;
            levels = {popup};
            continue;
        }
        if (levels.size() < static_cast<std::size_t>(item.level)) continue;  // no parent: skip
        levels.resize(static_cast<std::size_t>(item.level));
        QMenu* parent = levels.back();
        if (opensSubmenu) {
            QMenu* submenu = parent->addMenu(FromGbk(item.text));
            submenu->setObjectName(FromGbk(item.text));
            submenu->setAccessibleName(FromGbk(item.text));
            submenu->menuAction()->setObjectName(FromGbk(item.text));
            submenu->menuAction()->setVisible(item.visible);
            levels.push_back(submenu);
        } else {
            QAction* action = parent->addAction(FromGbk(item.text));
            action->setObjectName(FromGbk(item.text));
            action->setVisible(item.visible);
            // The handler runs once the menu has closed, not inside it.
            connect(action, &QAction::triggered, this,
                    [this, id = definition.id, source = std::string(item.text)] {
                        dispatchLater(id, source, Event::Clicked);
                    });
        }
    }
}

void QtUiHost::dispatchLater(WindowId window, std::string source, Event event) {
    QMetaObject::invokeMethod(
        this,
        [this, window, source = std::move(source), event] {
            dispatch_(*this, window, source, event);
        },
        Qt::QueuedConnection);
}

void QtUiHost::LoadWindow(const WindowDefinition& definition) {
    OpenWindow& record = windows_[definition.id];
    SkinWindow* window = build(definition, nullptr, record);
    buildMenus(definition, record);
    attachKeys(definition, record);
    // Centred on the screen: the stored position suits no particular screen, and a
    // centred window is where a person looks first.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        window->move(screen->availableGeometry().center() - window->rect().center());
    }
    window->show();
    // The creation binding reads the site; on a worker the window answers its user meanwhile,
    // and the lines it sets appear as soon as each read is over, whatever the user opened.
    process_.StartWorker([this, id = definition.id] { dispatch_(*this, id, "", Event::Created); });
}

void QtUiHost::LoadWindowModal(const WindowDefinition& definition) {
    const ScopedMenuAnchor ownLoop(menuAnchor_, nullptr);
    QWidget* owner = window(WindowId::Main);
    OpenWindow& record = windows_[definition.id];
    SkinWindow* dialog = build(definition, owner, record);
    dialog->setWindowModality(Qt::ApplicationModal);
    if (owner) dialog->move(owner->geometry().center() - dialog->rect().center());
    QEventLoop loop;
    record.modalLoop = &loop;
    buildMenus(definition, record);
    dialog->show();
    dialog->activateWindow();
    dispatch_(*this, definition.id, "", Event::Created);
    if (dialog->isVisible()) loop.exec(QEventLoop::DialogExec);
    windows_.erase(definition.id);
    delete dialog;
}

void QtUiHost::CloseWindow(WindowId window) {
    const auto it = windows_.find(window);
    if (it == windows_.end()) return;
    if (it->second.widget) it->second.widget->closeForReal();
    if (it->second.modalLoop) it->second.modalLoop->quit();
}

void QtUiHost::MinimizeWindow(WindowId window) {
    if (SkinWindow* widget = this->window(window)) widget->showMinimized();
}

void QtUiHost::PopupMenu(WindowId window, std::string_view topLevelItem) {
    QMenu* popup = menu(window, topLevelItem);
    if (!popup) return;
    popup->popup(menuAnchor_ ? menuAnchor_->mapToGlobal(QPoint(0, menuAnchor_->height()))
                             : QCursor::pos());
}

void QtUiHost::attachKeys(const WindowDefinition& definition, const OpenWindow& record) {
    // The window's body: its first tab control.
    SkinTabControl* tabs = nullptr;
    for (const ControlDefinition& control : definition.controls) {
        tabs = qobject_cast<SkinTabControl*>(record.control(control.name));
        if (tabs) break;
    }
    if (!tabs) return;
    QPointer<QWidget> button =
        definition.menuControl.empty() ? nullptr : record.control(definition.menuControl);
    std::function<void()> openMenu;
    if (button) {
        // The menu key stands for a click on the menu button: the program does what that
        // click does, and its menu opens at the button.
        openMenu = [this, id = definition.id, source = std::string(definition.menuControl),
                    button] {
            if (!button) return;
            const ScopedMenuAnchor atButton(menuAnchor_, button);
            dispatch_(*this, id, source, Event::Clicked);
        };
    }
    web_.attachKeys(record.widget.data(), tabs, std::move(openMenu),
                    button ? button->toolTip() : QString());
}

void QtUiHost::OpenUrlInBrowser(const Text& url) {
    QDesktopServices::openUrl(UrlFromText(url.bytes()));
}

void QtUiHost::StartThread(Routine routine) {
    process_.StartWorker([this, routine] { routine(*this); });
}

void QtUiHost::EndProgram(int exitCode) {
    process_.End(exitCode);
}

void QtUiHost::RunEventLoop() {
    QApplication::exec();
}

// Called from the count worker, which must not run the user-interface thread's events, so
// there is nothing for it to do.
void QtUiHost::YieldToEvents() {}

QWidget* QtUiHost::OpenWindow::control(std::string_view name) const {
    const auto it = controls.find(name);
    return it == controls.end() ? nullptr : it->second.data();
}

SkinWindow* QtUiHost::window(WindowId window) const {
    const auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second.widget.data();
}

QMenu* QtUiHost::menu(WindowId window, std::string_view topLevelItem) const {
    const auto it = windows_.find(window);
    if (it == windows_.end()) return nullptr;
    const auto menu = it->second.menus.find(topLevelItem);
    return menu == it->second.menus.end() ? nullptr : menu->second.data();
}

}  // namespace quorin
