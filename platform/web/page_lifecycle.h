// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <chrono>
#include <memory>
#include <vector>

namespace quorin {

class HeardPage;

// What a page of the window is doing, for KeptLifecycleState.
struct PageActivity {
    bool visible = false;  // in view
    bool loading = false;  // a load is under way
    bool heard = false;    // its window's HeardPage picks it
};

// The lifecycle state a page is kept in: Active while it is in view, while it loads, and while
// it is the page heard (people listen to the channel while they read the programme guide, and
// the desktop's media controls act on it); otherwise Frozen, where its scripts, timers,
// animations and media stand still and cost nothing. Never Discarded: a discarded page is
// loaded again when it is next shown, and a page must not reload by itself.
QWebEnginePage::LifecycleState KeptLifecycleState(const PageActivity& activity);

// Keeps every page of one window in KeptLifecycleState. A page that stops needing to be
// Active is frozen only once it has stayed so for kFreezeAfter, so going through the tabs does
// not freeze and wake each page on the way; anything that needs it Active wakes it at once.
// Nothing here runs inside the page: a frozen page runs no script of ours either.
class PageLifecycle : public QObject {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds kFreezeAfter{3000};

    // Follows `heard`, which outlives it.
    explicit PageLifecycle(HeardPage& heard, QObject* parent = nullptr);

    // Looks after the page until it is deleted.
    void addPage(QWebEnginePage* page);

  private:
    struct Watched {
        QPointer<QWebEnginePage> page;
        bool loading = false;
        std::unique_ptr<QTimer> freeze;  // runs while the page waits to be frozen
    };

    PageActivity activityOf(const Watched& watched) const;
    void update(Watched& watched);
    void updateAll();
    Watched* find(const QWebEnginePage* page);

    HeardPage& heard_;
    std::vector<std::unique_ptr<Watched>> pages_;
};

}  // namespace quorin
