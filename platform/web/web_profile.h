// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <cstdint>

#include <QWebEngineProfile>

#include "app/product.h"

namespace quorin {

// Where the kept web profile lives.
struct WebProfileFolders {
    QString data;              // cookies, local storage and the rest of what a site keeps
    QString cache;             // the HTTP cache
    bool keepNothing = false;  // none wanted: the profile is off the record without a word

    // Under the user's XDG data and cache folders: $XDG_DATA_HOME/quorin-tv/web and
    // $XDG_CACHE_HOME/quorin-tv/web (~/.local/share and ~/.cache by default).
    static WebProfileFolders ForUser();
    // No folders: the profile keeps nothing on disk, and says nothing (the caller says why).
    static WebProfileFolders None() { return {{}, {}, true}; }
};

// What every profile of the portal asks pages in: Chinese (it also sets the pages'
// navigator.language).
inline constexpr char kAcceptLanguage[] = "zh-CN,zh;q=0.9";

// The web profile every page of the portal shares, made and set up here alone, whether it
// keeps anything or not, and handed to the web room (WebRoom) and whoever else needs it. Kept
// on disk, so that a site login and the site's local storage last from one run to the next, in
// the folders given; when they cannot be written (a read-only home, say) the profile is off the
// record instead, and one line on standard error says so. Cookies follow the engine's usual
// rule: those a site marks as lasting survive a restart, session cookies end with the program.
//
// One portal writes a kept profile at a time, on whatever display it runs: the profile is kept
// only by the process that holds its writer's lock, the file "<data folder>.lock" beside the
// data folder (kept by flock, so the kernel lets it go with the process: a portal that
// crashed holds nothing and the next start takes the profile over; the file itself stays and
// names the last holder's process). A start that finds the lock held by another portal has a
// profile that keeps nothing, and one line on standard error says so, with that portal's
// process. The lock is held until the process ends, or this object goes.
//
// Every profile of the portal asks for Chinese pages (kAcceptLanguage), hands its downloads to
// the browser (RouteDownloadsToBrowser), keeps cookies to their sites (KeepCookiesToTheirSite)
// and keeps no permission. A profile that keeps nothing is Qt's default profile while that is
// off the record (as in Qt 6), so that programs with several rooms share one engine profile.
class WebProfile final : public QObject {
    Q_OBJECT
  public:
    // The HTTP cache is bounded: the site's pages with their pictures and scripts take a few
    // MiB, so this holds them many times over and they come quickly from disk at the next start.
    // A live channel's video segments are fetched over and over and never read back; the bound
    // stops them from growing the folder without end (the engine's own default is a share of
    // the free disk space).
    static constexpr std::int64_t kHttpCacheBytes = 32 * 1024 * 1024;
    static constexpr char kStorageName[] = QUORIN_APP_ID;

    explicit WebProfile(const WebProfileFolders& folders, QObject* parent = nullptr);
    ~WebProfile() override;

    // Made when first asked for, so that a profile alone starts nothing of the web engine.
    QWebEngineProfile* profile();
    // False when the folders could not be written, or another portal writes them, and the
    // profile is off the record.
    bool kept() const { return kept_; }

    // The writer's lock of the profile whose data folder is `dataFolder`.
    static QString WriterLockPath(const QString& dataFolder);

    // Writes the profile out before the program ends (the engine writes cookies only every
    // 30 s or so and a site's local storage a few seconds after it changes, and has no call to
    // do it now), once every page on it has gone (WebRoom::closeViews): the profile is deleted,
    // which makes the engine write what it holds and close its files; then waits until the
    // cookie database has been written (when a cookie changed) and the engine has closed every
    // file of the profile, or the deadline has passed (one line on standard error). A profile
    // that keeps nothing has nothing to write. Afterwards a kept profile() is null. The writer's
    // lock stays held: the engine may still be closing the cache, and the process ends next.
    void writeOut(std::chrono::steady_clock::time_point deadline);

  private:
    // A cookie changed since the engine last wrote them.
    bool hasUnwrittenCookies() const;
    QString cookieDatabase() const;

    QPointer<QWebEngineProfile> profile_;
    bool made_ = false;
    QString dataFolder_;
    QString cacheFolder_;
    bool kept_ = false;
    int writerLock_ = -1;  // the writer's lock, while this process holds it
    // When a cookie last changed: after this the database holds something not yet written.
    QDateTime lastCookieChange_;
};

}  // namespace quorin
