// SPDX-License-Identifier: MIT
#include "platform/web/heard_page.h"

#include <QWebEnginePage>
#include <algorithm>
#include <memory>

namespace quorin {

int PickHeardPage(int shown, int left, int before, std::span<const bool> audible) {
    const auto exists = [&](int page) {
        return page >= 0 && static_cast<std::size_t>(page) < audible.size();
    };
    const auto plays = [&](int page) {
        return exists(page) && audible[static_cast<std::size_t>(page)];
    };
    if (plays(shown)) return shown;
    if (plays(left)) return left;
    if (exists(before)) return before;
    return exists(shown) ? shown : -1;
}

std::vector<bool> MutedPages(std::size_t pages, int heard, bool soundOff) {
    std::vector<bool> muted(pages, true);
    if (!soundOff && heard >= 0 && static_cast<std::size_t>(heard) < pages)
        muted[static_cast<std::size_t>(heard)] = false;
    return muted;
}

HeardPage::HeardPage(QObject* parent) : QObject(parent) {}

void HeardPage::addPage(QWebEnginePage* page) {
    pages_.emplace_back(page);
    connect(page, &QWebEnginePage::recentlyAudibleChanged, this, &HeardPage::update);
    connect(page, &QWebEnginePage::visibleChanged, this,
            [this, page](bool visible) { visibilityChanged(page, visible); });
    // Queued: the other pages may be going too (their window is being deleted).
    connect(page, &QObject::destroyed, this, &HeardPage::update, Qt::QueuedConnection);
    if (page->isVisible())
        visibilityChanged(page, true);
    else
        update();
}

QWebEnginePage* HeardPage::heardPage() const {
    return heard_;
}

void HeardPage::setSoundOff(bool off) {
    if (soundOff_ == off) return;
    soundOff_ = off;
    update();
    Q_EMIT soundOffChanged(off);
}

void HeardPage::visibilityChanged(QWebEnginePage* page, bool visible) {
    if (visible) {
        if (shown_ && shown_ != page && shown_->recentlyAudible()) left_ = shown_;
        shown_ = page;
    } else if (shown_ == page) {
        if (page->recentlyAudible()) left_ = page;
        shown_ = nullptr;
        for (const QPointer<QWebEnginePage>& other : pages_)
            if (other && other != page && other->isVisible()) shown_ = other;
    }
    update();
}

int HeardPage::indexOf(const QWebEnginePage* page) const {
    if (!page) return -1;
    const auto it = std::find(pages_.begin(), pages_.end(), page);
    return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

void HeardPage::update() {
    std::erase_if(pages_, [](const QPointer<QWebEnginePage>& page) { return page.isNull(); });
    const auto audible = std::make_unique<bool[]>(pages_.size());
    for (std::size_t i = 0; i < pages_.size(); ++i) audible[i] = pages_[i]->recentlyAudible();
    const int heard = PickHeardPage(indexOf(shown_), indexOf(left_), indexOf(heard_),
                                    std::span<const bool>(audible.get(), pages_.size()));
    const std::vector<bool> muted = MutedPages(pages_.size(), heard, soundOff_);
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i]->isAudioMuted() != muted[i]) pages_[i]->setAudioMuted(muted[i]);
    QWebEnginePage* now = heard >= 0 ? pages_[static_cast<std::size_t>(heard)].data() : nullptr;
    if (now != heard_) {
        heard_ = now;
        Q_EMIT heardPageChanged(now);
    }
}

}  // namespace quorin
