// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/qt/skin_widgets.h"
#include "platform/ui_host.h"

class QEventLoop;
class QMenu;

namespace quorin {

class ProcessLife;
class RetryTimer;
class WebPages;

// The host on Qt Widgets and Qt WebEngine. Builds each window from its definition, one widget
// per control named after the control, and reports clicks to the program's dispatch. Workers
// and the end of the program are the process's (see platform/process/process_life.h); the web
// pages are made by `web` (the web room, platform/web/web_room.h).
class QtUiHost : public QObject, public UiHost {
    Q_OBJECT
  public:
    using Dispatcher = bool (*)(UiHost&, WindowId, std::string_view, Event);
    QtUiHost(Dispatcher dispatch, ProcessLife& process, WebPages& web);
    ~QtUiHost() override;

    Bytes HttpReadFile(const Text& url) override;
    bool LastReadAnswered() override;
    void RetryLater(Routine routine) override;
    void SetControlText(WindowId window, std::string_view control, const Text& text) override;
    void ShowMessage(const Text& text, int buttonSet, const Text& title) override;
    void LoadWindow(const WindowDefinition& definition) override;
    void LoadWindowModal(const WindowDefinition& definition) override;
    void CloseWindow(WindowId window) override;
    void MinimizeWindow(WindowId window) override;
    void PopupMenu(WindowId window, std::string_view topLevelItem) override;
    void OpenUrlInBrowser(const Text& url) override;
    void StartThread(Routine routine) override;
    void EndProgram(int exitCode) override;
    void RunEventLoop() override;
    void YieldToEvents() override;

    // The open window, or null.
    SkinWindow* window(WindowId window) const;
    // The popup of a top-level menu item of an open window, or null.
    QMenu* menu(WindowId window, std::string_view topLevelItem) const;

  public Q_SLOTS:
    // The network is back: the site reads waiting to be tried again are tried now.
    void retryWaitingReads();

  private:
    // Texts set from other threads wait here until the user-interface thread applies them.
    struct PendingText {
        WindowId window;
        std::string control;
        QString text;
    };
    Q_INVOKABLE void applyPendingTexts();

    struct OpenWindow {
        QPointer<SkinWindow> widget;
        QEventLoop* modalLoop = nullptr;
        // The widget made for each control that has one, by the control's name, as `build`
        // made it; a control without a widget of its own (a timer, the menu skin) has none.
        std::map<std::string, QPointer<QWidget>, std::less<>> controls;
        std::map<std::string, QPointer<QMenu>, std::less<>> menus;

        // The widget made for the named control, or null.
        QWidget* control(std::string_view name) const;
    };

    // Makes the window and its controls' widgets into `record`.
    SkinWindow* build(const WindowDefinition& definition, QWidget* parent, OpenWindow& record);
    // The portal's keys, on a window whose body is a tab control of pages.
    void attachKeys(const WindowDefinition& definition, const OpenWindow& record);
    void buildMenus(const WindowDefinition& definition, OpenWindow& record);
    void dispatchLater(WindowId window, std::string source, Event event);
    void setTextNow(WindowId window, std::string_view control, const QString& text);

    Dispatcher dispatch_;
    ProcessLife& process_;
    WebPages& web_;
    // One timer per routine that asked to run again (user-interface thread only).
    std::map<Routine, RetryTimer*> retries_;
    std::map<WindowId, OpenWindow> windows_;
    // The menu button while the menu key stands for a click on it: the menus the program pops
    // up meanwhile drop from the button, for a keyboard user's pointer may be anywhere. Null
    // otherwise, and inside the host's own event loops (a message box, a modal window), whose
    // events are not that click's. User-interface thread only.
    QPointer<QWidget> menuAnchor_;
    std::mutex pendingMutex_;
    std::vector<PendingText> pendingTexts_;
};

}  // namespace quorin
