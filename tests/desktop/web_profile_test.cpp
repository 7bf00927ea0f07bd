// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWebEngineProfile>

#include "platform/web/web_profile.h"

namespace quorin {
namespace {

TEST(WebProfile, KeptInTheFoldersItIsGivenWithABoundedCache) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const WebProfileFolders folders{home.filePath(QStringLiteral("share/quorin-tv/web")),
                                    home.filePath(QStringLiteral("cache/quorin-tv/web"))};
    WebProfile kept(folders);
    ASSERT_TRUE(kept.kept());
    QWebEngineProfile* profile = kept.profile();
    ASSERT_NE(profile, nullptr);
    EXPECT_FALSE(profile->isOffTheRecord());
    EXPECT_EQ(profile->storageName(), QStringLiteral("quorin-tv"));
    EXPECT_EQ(profile->persistentStoragePath(), folders.data);
    EXPECT_EQ(profile->cachePath(), folders.cache);
    EXPECT_EQ(profile->httpCacheType(), QWebEngineProfile::DiskHttpCache);
    EXPECT_EQ(profile->httpCacheMaximumSize(), WebProfile::kHttpCacheBytes);
    EXPECT_EQ(profile->persistentCookiesPolicy(), QWebEngineProfile::AllowPersistentCookies);
    EXPECT_EQ(profile->httpAcceptLanguage(), QStringLiteral("zh-CN,zh;q=0.9"));
}

// The site's cookies and storage are the user's alone: the data and cache folders are 0700,
// made so, or made so again when an earlier run left them open to others.
TEST(WebProfile, FoldersAreTheUsersAlone) {
    constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner |
                                              QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser |
                                              QFile::ExeUser;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const WebProfileFolders folders{home.filePath(QStringLiteral("share/quorin-tv/web")),
                                    home.filePath(QStringLiteral("cache/quorin-tv/web"))};
    // The cache folder is there already, readable by everyone (0755).
    ASSERT_TRUE(QDir().mkpath(folders.cache));
    ASSERT_TRUE(QFile::setPermissions(folders.cache, kOwnerOnly | QFile::ReadGroup |
                                                         QFile::ExeGroup | QFile::ReadOther |
                                                         QFile::ExeOther));
    WebProfile kept(folders);
    ASSERT_TRUE(kept.kept());
    for (const QString& folder : {folders.data, folders.cache})
        EXPECT_EQ(QFileInfo(folder).permissions(), kOwnerOnly) << folder.toStdString();
}

TEST(WebProfile, FoldersThatCannotBeWrittenGiveAnOffTheRecordProfileAndOneLine) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A file where a folder would have to be: nothing can be made below it, even by root.
    QFile blocker(home.filePath(QStringLiteral("share")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        const char* name;
        WebProfileFolders folders;
    };
    const Case cases[] = {
        {"data", {home.filePath(QStringLiteral("share/web")), home.filePath(QStringLiteral("c1"))}},
        {"cache", {home.filePath(QStringLiteral("d2")), home.filePath(QStringLiteral("share/c"))}},
        {"no folder known", {QString(), QString()}},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        WebProfile fallback(c.folders);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(fallback.kept()) << c.name;
        ASSERT_NE(fallback.profile(), nullptr) << c.name;
        EXPECT_TRUE(fallback.profile()->isOffTheRecord()) << c.name;
        EXPECT_EQ(fallback.profile()->httpAcceptLanguage(), QStringLiteral("zh-CN,zh;q=0.9"))
            << c.name;
        // The engine may print its own start-up lines here too; ours start with the name.
        const QStringList ours = QString::fromStdString(said).split(u'\n').filter(
            QRegularExpression(QStringLiteral("^quorin-tv: ")));
        ASSERT_EQ(ours.size(), 1) << c.name << ": " << said;
        EXPECT_TRUE(ours[0].contains(QStringLiteral("logins are not kept")))
            << c.name << ": " << said;
    }
}

TEST(WebProfile, NoFoldersWantedGiveAnOffTheRecordProfileWithoutAWord) {
    ::testing::internal::CaptureStderr();
    WebProfile alone(WebProfileFolders::None());
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(alone.profile(), nullptr);
    EXPECT_TRUE(alone.profile()->isOffTheRecord());
    EXPECT_FALSE(alone.kept());
    EXPECT_EQ(said.find("quorin-tv: "), std::string::npos) << said;
}

TEST(WebProfileFolders, FollowTheUsersXdgFolders) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray data = qgetenv("XDG_DATA_HOME"), cache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("d")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("c")).toLocal8Bit());
    const WebProfileFolders folders = WebProfileFolders::ForUser();
    qputenv("XDG_DATA_HOME", data);
    qputenv("XDG_CACHE_HOME", cache);
    EXPECT_EQ(folders.data, home.filePath(QStringLiteral("d/quorin-tv/web")));
    EXPECT_EQ(folders.cache, home.filePath(QStringLiteral("c/quorin-tv/web")));
}

}  // namespace
}  // namespace quorin
