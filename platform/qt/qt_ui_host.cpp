// SPDX-License-Identifier: MIT
#include "platform/qt/qt_ui_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

#include "platform/http/http_read_file.h"
#include "platform/process/process_life.h"
#include "platform/qt/gbk.h"
#include "platform/qt/portal_web_view.h"

namespace quorin {
namespace {

QPixmap Picture(std::string_view asset) {
    if (asset.empty()) return {};
    return QPixmap(QStringLiteral(":/assets/") +
                   QString::fromLatin1(asset.data(), static_cast<qsizetype>(asset.size())));
}

QColor ToColor(Rgb rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QString Name(std::string_view gbk) {
    return FromGbk(gbk);
}

// A face that names no font is the platform's default GUI font. Named faces fall back to an
// installed CJK face, so Chinese never shows as boxes.
QFont MakeFont(const Font& font) {
    if (font.face.empty()) return QApplication::font();
    QFont result;
    result.setFamilies({FromGbk(font.face), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                        QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    result.setPixelSize(font.pixelHeight);
    result.setBold(font.bold);
    result.setStyleStrategy(QFont::PreferAntialias);
    return result;
}

// The menu skin's palette, by element: [0] menu background, [1] separators, [2] the
// selected entry's fill, [4] the item background,
// [5] a selected disabled entry, [6] the selected entry's frame, [7] disabled text, [8] the
// menu's outer frame. [3] repeats [2] and has no element of its own.
QString MenuStyleSheet(const ControlDefinition& skin) {
    const auto css = [&](std::size_t i) {
        return i < skin.palette.size() ? ToColor(skin.palette[i]).name()
                                       : QStringLiteral("#000000");
    };
    QString sheet = QStringLiteral(
        "QMenu { background-color: {c0}; border: 1px solid {c8}; padding: 2px;"
        " font-family: '{face}', 'SimSun', 'WenQuanYi Micro Hei'; font-size: {size}px; }"
        "QMenu::item { background-color: {c4}; color: #000000; padding: 4px 28px 4px 22px;"
        " border: 1px solid transparent; }"
        "QMenu::item:selected { background-color: {c2}; border: 1px solid {c6}; }"
        "QMenu::item:selected:!enabled { background-color: {c5}; }"
        "QMenu::item:disabled { color: {c7}; }"
        "QMenu::separator { height: 1px; background: {c1}; margin: 2px 4px; }");
    for (std::size_t i = 0; i < 9; ++i) sheet.replace(QStringLiteral("{c%1}").arg(i), css(i));
    sheet.replace(QStringLiteral("{face}"), FromGbk(skin.font.face));
    sheet.replace(QStringLiteral("{size}"),
                  QString::number(skin.font.pixelHeight > 0 ? skin.font.pixelHeight : 12));
    return sheet;
}

}  // namespace

QtUiHost::QtUiHost(Dispatcher dispatch, ProcessLife& process)
    : dispatch_(dispatch), process_(process) {}

QtUiHost::~QtUiHost() {
    for (auto& [id, record] : windows_) delete record.widget.data();
}

Bytes QtUiHost::HttpReadFile(const Text& url) {
    return quorin::HttpReadFile(url);
}

void QtUiHost::SetControlText(WindowId window, std::string_view control, const Text& text) {
    QString name = Name(control);
    QString value = FromGbk(text);
    if (QThread::currentThread() == thread()) {
        setTextNow(window, name, value);
        return;
    }
    // The hand-over goes through a mutex of our own, so it is ordered for ThreadSanitizer too
    // (Qt's own event queue is not instrumented); the texts apply in the order they were set,
    // and one queued call applies all that are waiting.
    const std::lock_guard lock(pendingMutex_);
    pendingTexts_.push_back({window, std::move(name), std::move(value)});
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

void QtUiHost::setTextNow(WindowId window, const QString& control, const QString& text) {
    SkinWindow* widget = this->window(window);
    if (!widget) return;
    QObject* target = widget->findChild<QObject*>(control);
    if (auto* label = qobject_cast<QLabel*>(target)) {
        label->setText(text);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(target)) {
        edit->setPlainText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(target)) {
        button->setText(text);
    }
}

void QtUiHost::ShowMessage(const Text& text, int, const Text& title) {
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

SkinWindow* QtUiHost::build(const WindowDefinition& definition, QWidget* parent) {
    auto* window = new SkinWindow(Picture(definition.background), parent != nullptr, parent);
    window->setObjectName(Name(definition.name));
    window->setWindowTitle(FromGbk(definition.title));
    window->setFixedSize(definition.width, definition.height);
    if (!definition.icon.empty())
        window->setWindowIcon(QIcon(QStringLiteral(":/assets/") + Name(definition.icon)));
    const WindowId id = definition.id;
    if (!definition.closeControl.empty()) {
        window->onCloseRequest = [this, id, source = std::string(definition.closeControl)] {
            dispatchLater(id, source, Event::Clicked);
        };
    }

    // The tab control comes first, whatever its place in the list, so pages can take children.
    SkinTabControl* tabs = nullptr;
    for (const ControlDefinition& control : definition.controls) {
        if (control.kind != ControlKind::TabControl) continue;
        QStringList captions;
        for (std::string_view caption : control.tabCaptions) captions << FromGbk(caption);
        tabs = new SkinTabControl(captions, MakeFont(control.font), window);
        tabs->setObjectName(Name(control.name));
        tabs->setGeometry(control.left, control.top, control.width, control.height);
    }

    for (const ControlDefinition& control : definition.controls) {
        QWidget* parentWidget = window;
        QPoint origin(control.left, control.top);
        if (control.page > 0 && tabs) {
            parentWidget = tabs->page(control.page - 1);
            origin.ry() -= SkinTabControl::kTabBarHeight;
        }
        const QString name = Name(control.name);
        const auto clicked = [this, id, source = std::string(control.name)] {
            dispatch_(*this, id, source, Event::Clicked);
        };
        QWidget* widget = nullptr;
        switch (control.kind) {
            case ControlKind::TabControl:
                continue;
            case ControlKind::Timer: {
                // A period of 0 never fires: such a timer is never started.
                auto* timer = new QTimer(window);
                timer->setObjectName(name);
                if (control.timerPeriodMs > 0) {
                    connect(timer, &QTimer::timeout, this,
                            [this, id, source = std::string(control.name)] {
                                dispatch_(*this, id, source, Event::Tick);
                            });
                    timer->start(control.timerPeriodMs);
                }
                continue;
            }
            case ControlKind::MenuSkin:
                continue;  // applied to the window's menus in buildMenus
            case ControlKind::Label: {
                auto* label = new SkinLabel(parentWidget);
                label->setText(FromGbk(control.caption));
                QPalette palette = label->palette();
                palette.setColor(QPalette::WindowText, ToColor(control.textColor));
                label->setPalette(palette);
                widget = label;
                break;
            }
            case ControlKind::WebView: {
                auto* view = new PortalWebView(parentWidget);
                view->load(UrlFromText(control.url));
                widget = view;
                break;
            }
            case ControlKind::ImageButton: {
                std::array<QPixmap, 4> pictures;
                for (std::size_t i = 0; i < pictures.size(); ++i)
                    pictures[i] = Picture(control.pictures[i]);
                auto* button = new ImageButton(std::move(pictures), parentWidget);
                connect(button, &QAbstractButton::clicked, this, clicked);
                widget = button;
                break;
            }
            case ControlKind::PushButton: {
                auto* button = new QPushButton(FromGbk(control.caption), parentWidget);
                connect(button, &QAbstractButton::clicked, this, clicked);
                widget = button;
                break;
            }
            case ControlKind::SkinnedPushButton: {
                auto* button = new SkinnedPushButton(
                    Picture(control.pictures[0]),
                    {ToColor(control.stateColors[0]), ToColor(control.stateColors[1]),
                     ToColor(control.stateColors[2])},
                    parentWidget);
                button->setText(FromGbk(control.caption));
                connect(button, &QAbstractButton::clicked, this, clicked);
                widget = button;
                break;
            }
            case ControlKind::EditBox: {
                auto* edit = new QPlainTextEdit(parentWidget);
                edit->setReadOnly(true);
                edit->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                              Qt::TextSelectableByKeyboard);
                edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                edit->setFrameShape(QFrame::Box);
                QPalette palette = edit->palette();
                palette.setColor(QPalette::Text, ToColor(control.textColor));
                palette.setColor(QPalette::Base, ToColor(control.backgroundColor));
                edit->setPalette(palette);
                edit->setPlainText(FromGbk(control.caption));
                widget = edit;
                break;
            }
        }
        widget->setObjectName(name);
        if (!control.font.face.empty()) widget->setFont(MakeFont(control.font));
        widget->setGeometry(QRect(origin, QSize(control.width, control.height)));
        widget->setFocusPolicy(control.focusable ? Qt::StrongFocus : Qt::NoFocus);
        if (control.handCursor) widget->setCursor(Qt::PointingHandCursor);
        if (!control.tip.empty()) {
            widget->setToolTip(FromGbk(control.tip));
            widget->setAccessibleName(FromGbk(control.tip));
        }
        widget->setVisible(control.visible);
    }
    return window;
}

void QtUiHost::buildMenus(const WindowDefinition& definition, OpenWindow& record) {
    QString styleSheet;
    for (const ControlDefinition& control : definition.controls)
        if (control.kind == ControlKind::MenuSkin) styleSheet = MenuStyleSheet(control);

    // levels[n] is the menu that takes the children of the latest entry of level n.
    std::vector<QMenu*> levels;
    const auto items = definition.menu;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItemDefinition& item = items[i];
        const bool opensSubmenu = i + 1 < items.size() && items[i + 1].level > item.level;
        if (item.level == 0) {
            auto* popup = new QMenu(record.widget);
            popup->setObjectName(Name(item.text));
            popup->setStyleSheet(styleSheet);
            record.menus[std::string(item.text)] = popup;
            levels = {popup};
            continue;
        }
        if (levels.size() < static_cast<std::size_t>(item.level)) continue;  // no parent: skip
        levels.resize(static_cast<std::size_t>(item.level));
        QMenu* parent = levels.back();
        if (opensSubmenu) {
            QMenu* submenu = parent->addMenu(FromGbk(item.text));
            submenu->setObjectName(Name(item.text));
            submenu->menuAction()->setObjectName(Name(item.text));
            submenu->menuAction()->setVisible(item.visible);
            levels.push_back(submenu);
        } else {
            QAction* action = parent->addAction(FromGbk(item.text));
            action->setObjectName(Name(item.text));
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
    SkinWindow* window = build(definition, nullptr);
    OpenWindow& record = windows_[definition.id];
    record.widget = window;
    buildMenus(definition, record);
    // Centred on the screen: the stored position suits no particular screen, and a
    // centred window is where a person looks first.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        window->move(screen->availableGeometry().center() - window->rect().center());
    }
    window->show();
    // Let the frame appear before the creation handler's site reads block this thread.
    const QDeadlineTimer deadline(500);
    while (!deadline.hasExpired() &&
           !(window->windowHandle() && window->windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    dispatch_(*this, definition.id, "", Event::Created);
}

void QtUiHost::LoadWindowModal(const WindowDefinition& definition) {
    QWidget* owner = window(WindowId::Main);
    SkinWindow* dialog = build(definition, owner);
    dialog->setWindowModality(Qt::ApplicationModal);
    if (owner) dialog->move(owner->geometry().center() - dialog->rect().center());
    QEventLoop loop;
    OpenWindow& record = windows_[definition.id];
    record.widget = dialog;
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
    if (QMenu* popup = menu(window, topLevelItem)) popup->popup(QCursor::pos());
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
