// SPDX-License-Identifier: MIT
#include "platform/web/page_lifecycle.h"

#include <QWebEngineLoadingInfo>
#include <algorithm>

#include "platform/web/heard_page.h"

namespace quorin {

QWebEnginePage::LifecycleState KeptLifecycleState(const PageActivity& activity) {
    const bool needed = activity.visible || activity.loading || activity.heard;
    return needed ? QWebEnginePage::LifecycleState::Active : QWebEnginePage::LifecycleState::Frozen;
}

PageLifecycle::PageLifecycle(HeardPage& heard, QObject* parent) : QObject(parent), heard_(heard) {
    connect(&heard, &HeardPage::heardPageChanged, this, &PageLifecycle::updateAll);
}

void PageLifecycle::addPage(QWebEnginePage* page) {
    auto watched = std::make_unique<Watched>();
    watched->page = page;
    watched->freeze = std::make_unique<QTimer>();
    watched->freeze->setSingleShot(true);
    watched->freeze->setInterval(kFreezeAfter);
    Watched* entry = watched.get();
    connect(watched->freeze.get(), &QTimer::timeout, this, [this, entry] {
        if (entry->page &&
            KeptLifecycleState(activityOf(*entry)) == QWebEnginePage::LifecycleState::Frozen)
            entry->page->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
    });
    pages_.push_back(std::move(watched));

    connect(page, &QWebEnginePage::visibleChanged, this, [this, page] {
        if (Watched* w = find(page)) update(*w);
    });
    connect(page, &QWebEnginePage::loadingChanged, this,
            [this, page](const QWebEngineLoadingInfo& info) {
                Watched* w = find(page);
                if (!w) return;
                w->loading = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
                update(*w);
            });
    connect(page, &QObject::destroyed, this, [this, page] {
        std::erase_if(pages_, [page](const std::unique_ptr<Watched>& w) {
            return w->page.isNull() || w->page == page;
        });
    });
    update(*entry);
}

PageLifecycle::Watched* PageLifecycle::find(const QWebEnginePage* page) {
    const auto it =
        std::find_if(pages_.begin(), pages_.end(),
                     [page](const std::unique_ptr<Watched>& w) { return w->page == page; });
    return it == pages_.end() ? nullptr : it->get();
}

void PageLifecycle::updateAll() {
    for (const std::unique_ptr<Watched>& watched : pages_) update(*watched);
}

PageActivity PageLifecycle::activityOf(const Watched& watched) const {
    const QWebEnginePage* page = watched.page;
    return {page->isVisible(), watched.loading, heard_.heardPage() == page};
}

void PageLifecycle::update(Watched& watched) {
    QWebEnginePage* page = watched.page;
    if (!page) return;
    if (KeptLifecycleState(activityOf(watched)) == QWebEnginePage::LifecycleState::Active) {
        watched.freeze->stop();
        if (page->lifecycleState() != QWebEnginePage::LifecycleState::Active)
            page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
    } else if (page->lifecycleState() == QWebEnginePage::LifecycleState::Active &&
               !watched.freeze->isActive()) {
        watched.freeze->start();
    }
}

}  // namespace quorin
