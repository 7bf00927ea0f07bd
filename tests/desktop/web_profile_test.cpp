// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWebEngineProfile>

#include "platform/web/web_profile.h"

namespace quorin {
namespace {

// Checks which browser profile comes out of a pair of folders. Usable folders give a profile on
// disk with kept() true; unusable or unwanted ones give an off-the-record profile with kept()
// false, and profile() must be non-null either way. What is printed during construction tells the
// two fallbacks apart: one line when the folders failed, none when no folders were wanted. The
// last test covers where the user's folders come from, and changes the environment of the whole
// process while it does.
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
    // Qt reports the owner's bits and, separately, those of the user running the program. For a
    // folder that user owns both sets are on, so an exact comparison with 0700 needs all six
    // flags.
    constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner |
                                              QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser |
                                              QFile::ExeUser;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const WebProfileFolders folders{home.filePath(QStringLiteral("share/quorin-tv/web")),
                                    home.filePath(QStringLiteral("cache/quorin-tv/web"))};
    // The cache folder is there already, readable by everyone (0755).
    ASSERT_TRUE(QDir().mkpath(folders.cache));
    // mkpath leaves the mode to the umask, so 0755 is set explicitly. Under a umask of 077 the
    // folder would start as 0700 and the test would not show that it is tightened.
    ASSERT_TRUE(QFile::setPermissions(folders.cache, kOwnerOnly | QFile::ReadGroup |
                                                         QFile::ExeGroup | QFile::ReadOther |
                                                         QFile::ExeOther));
    WebProfile kept(folders);
    ASSERT_TRUE(kept.kept());
    // The data folder did not exist before the constructor ran and the cache folder did, so the
    // loop covers both a new folder and an existing one.
    for (const QString& folder : {folders.data, folders.cache})
        EXPECT_EQ(QFileInfo(folder).permissions(), kOwnerOnly) << folder.toStdString();
}

TEST(WebProfile, FoldersThatCannotBeWrittenGiveAnOffTheRecordProfileAndOneLine) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A file where a folder would have to be: nothing can be made below it, even by root.
    QFile blocker(home.filePath(QStringLiteral("share")));
    // Opening for writing is what creates the file; it stays empty.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        const char* name;
        WebProfileFolders folders;
    };
    // One bad folder is enough for the fallback: the first two rows each pair a path below the
    // blocker with one that can be made.
    const Case cases[] = {
        {"data", {home.filePath(QStringLiteral("share/web")), home.filePath(QStringLiteral("c1"))}},
        {"cache", {home.filePath(QStringLiteral("d2")), home.filePath(QStringLiteral("share/c"))}},
        {"no folder known", {QString(), QString()}},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        WebProfile fallback(c.folders);
        // The capture ends before the first assertion, so an ASSERT that returns early cannot
        // leave stderr captured. GoogleTest allows one stderr capture at a time, so each round has
        // to end its own.
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(fallback.kept()) << c.name;
        ASSERT_NE(fallback.profile(), nullptr) << c.name;
        EXPECT_TRUE(fallback.profile()->isOffTheRecord()) << c.name;
        EXPECT_EQ(fallback.profile()->httpAcceptLanguage(), QStringLiteral("zh-CN,zh;q=0.9"))
            << c.name;
        // The engine may print its own start-up lines here too; ours start with the name.
        const QStringList ours = QString::fromStdString(said).split(u'\n').filter(
            QRegularExpression(QStringLiteral("^quorin-tv: ")));
        // Counts only lines that begin with the name, so the empty piece after the last newline
        // drops out. It must be an ASSERT, because ours[0] is read next.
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

// A portal in another process (one on another display, say) that keeps the profile of these
// folders: a child of the test that makes the WebProfile and holds it until it is told to end,
// or is killed. It does nothing else, which a fork of a test process that runs Qt allows.
class OtherPortal {
  public:
    explicit OtherPortal(const WebProfileFolders& folders) {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0) return;
        if (::pipe(fromChild) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(toChild[1]);
            ::close(fromChild[0]);
            WebProfile profile(folders);
            const char answer = profile.kept() ? 'k' : 'n';
            (void)!::write(fromChild[1], &answer, 1);
            char byte = 0;
            while (::read(toChild[0], &byte, 1) > 0) {
            }
            // As the portal leaves (ProgramProcess::End): at once, nothing let go by hand.
            ::_exit(0);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        told_ = toChild[1];
        char answer = 0;
        kept_ = pid_ > 0 && ::read(fromChild[0], &answer, 1) == 1 && answer == 'k';
        ::close(fromChild[0]);
    }
    ~OtherPortal() { end(); }
    OtherPortal(const OtherPortal&) = delete;
    OtherPortal& operator=(const OtherPortal&) = delete;

    bool kept() const { return kept_; }
    pid_t pid() const { return pid_; }

    // Ends, as a portal ends, and is waited for.
    void end() {
        if (told_ >= 0) ::close(told_);
        told_ = -1;
        reap();
    }
    // Killed, as a portal that crashed, and waited for (until then its process is there).
    void kill() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
        end();
    }

  private:
    void reap() {
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int told_ = -1;  // closed: the child ends
    bool kept_ = false;
};

// Our lines among what the process printed (the engine may print its own).
QStringList OurLines(const std::string& said) {
    return QString::fromStdString(said).split(u'\n').filter(
        QRegularExpression(QStringLiteral("^quorin-tv: ")));
}

struct WriterLockTest : ::testing::Test {
    QTemporaryDir home;
    const WebProfileFolders folders{home.filePath(QStringLiteral("share/quorin-tv/web")),
                                    home.filePath(QStringLiteral("cache/quorin-tv/web"))};
};

// Portals on two displays hold two single-instance locks, but the profile is one: the one that
// comes second keeps nothing, says so once, and names the portal that writes it.
TEST_F(WriterLockTest, ASecondProcessOnTheSameFoldersKeepsNothingAndSaysWhoWrites) {
    ASSERT_TRUE(home.isValid());
    OtherPortal first(folders);
    ASSERT_TRUE(first.kept());

    ::testing::internal::CaptureStderr();
    WebProfile second(folders);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(second.kept());
    const QStringList ours = OurLines(said);
    ASSERT_EQ(ours.size(), 1) << said;
    EXPECT_TRUE(ours[0].contains(QStringLiteral("keeps no site logins"))) << said;
    EXPECT_TRUE(ours[0].contains(QStringLiteral("process %1").arg(first.pid()))) << said;

    // And the other way round: while this process keeps the profile, another one can't.
    first.end();
    WebProfile kept(folders);
    ASSERT_TRUE(kept.kept());
    OtherPortal third(folders);
    EXPECT_FALSE(third.kept());

    // The second start's pages have a profile all the same, one that keeps nothing. Last: it
    // starts the web engine, whose threads no fork of this process should meet.
    ASSERT_NE(second.profile(), nullptr);
    EXPECT_TRUE(second.profile()->isOffTheRecord());
}

// The lock goes with the process that held it, however it went: ended (at once, as the portal
// leaves, nothing let go by hand) or killed (a crash, the lock file left naming it). The next
// start takes the profile over, whatever the lock file says.
TEST_F(WriterLockTest, TheNextStartTakesTheProfileOverOnceTheWriterHasGone) {
    ASSERT_TRUE(home.isValid());
    struct Case {
        const char* name;
        void (OtherPortal::*gone)();
    };
    const Case cases[] = {{"ended", &OtherPortal::end}, {"killed", &OtherPortal::kill}};
    const QString lockPath = WebProfile::WriterLockPath(folders.data);
    const auto named = [&lockPath] {
        QFile lock(lockPath);
        return lock.open(QIODevice::ReadOnly) ? lock.readAll().trimmed() : QByteArray("none");
    };
    for (const Case& c : cases) {
        OtherPortal first(folders);
        ASSERT_TRUE(first.kept()) << c.name;
        const pid_t gone = first.pid();
        (first.*c.gone)();
        EXPECT_EQ(named(), QByteArray::number(gone)) << c.name;

        ::testing::internal::CaptureStderr();
        WebProfile next(folders);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(next.kept()) << c.name << ": " << said;
        EXPECT_TRUE(OurLines(said).isEmpty()) << c.name << ": " << said;
        EXPECT_EQ(named(), QByteArray::number(::getpid())) << c.name;
    }  // `next` goes: the next case's first start takes the profile again
}

TEST(WebProfileFolders, FollowTheUsersXdgFolders) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Saved first, because the variables belong to the process and later tests in it would see the
    // temporary folders.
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
