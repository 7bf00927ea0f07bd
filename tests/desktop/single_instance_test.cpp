// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cstring>
#include <functional>

#include "platform/desktop/single_instance.h"
#include "tests/support/gui_testing.h"

namespace quorin {
namespace {

using testing::WaitUntil;
using Role = SingleInstance::Role;

struct SingleInstanceTest : ::testing::Test {
    QTemporaryDir runtime;
    QString path() const { return runtime.filePath(QStringLiteral("portal.socket")); }
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsTokenToTheFirst) {
    SingleInstance first(path());
    ASSERT_EQ(first.claim("first-token"), Role::First);
    first.serve();
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    for (const QByteArray& token : {QByteArray("launcher_TIME123"), QByteArray()}) {
        SingleInstance later(path());
        EXPECT_EQ(later.claim(token), Role::HandedOver);
        ASSERT_TRUE(WaitUntil([&] { return !asked.isEmpty(); }, 5000)) << token.constData();
        EXPECT_EQ(asked.takeFirst().at(0).toByteArray(), token);
    }
}

TEST_F(SingleInstanceTest, StartsThatCameBeforeTheApplicationWasReadyAreAnswered) {
    SingleInstance first(path());
    ASSERT_EQ(first.claim({}), Role::First);
    SingleInstance later(path());
    EXPECT_EQ(later.claim("early"), Role::HandedOver);  // waits in the socket's backlog

    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    first.serve();
    ASSERT_TRUE(WaitUntil([&] { return !asked.isEmpty(); }, 5000));
    EXPECT_EQ(asked.takeFirst().at(0).toByteArray(), QByteArray("early"));
}

TEST_F(SingleInstanceTest, TheLockAndSocketOfAPortalThatDiedAreTakenOver) {
    // The lock of a process that is gone, and a socket nobody listens on, as a crash leaves them.
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForFinished(5000));
    const qint64 deadPid = gone.processId() ? gone.processId() : 0;
    QFile lock(path() + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid ? deadPid : 999999) + "\nquorin-tv\n" +
               QHostInfo::localHostName().toUtf8() + '\n');
    lock.close();
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path());
    std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    ASSERT_TRUE(QFile::exists(path()));

    SingleInstance next(path());
    ASSERT_EQ(next.claim({}), Role::First);
    next.serve();
    QSignalSpy asked(&next, &SingleInstance::activationRequested);
    SingleInstance later(path());
    EXPECT_EQ(later.claim("after-the-crash"), Role::HandedOver);
    ASSERT_TRUE(WaitUntil([&] { return !asked.isEmpty(); }, 5000));
}

TEST_F(SingleInstanceTest, ALockHeldByAPortalThatDoesNotAnswerLetsTheStartRunAlone) {
    SingleInstance first(path());
    ASSERT_EQ(first.claim({}), Role::First);
    QFile::remove(path());  // the portal holds the lock, but nothing can reach it

    ::testing::internal::CaptureStderr();
    SingleInstance later(path());
    EXPECT_EQ(later.claim({}), Role::Alone);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("starting another one"), std::string::npos) << said;
    // Whether it keeps logins is the web profile's lock's to say, in a line of its own.
    EXPECT_EQ(said.find("logins"), std::string::npos) << said;
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderNothingIsLockedAndTheStartRunsAlone) {
    ::testing::internal::CaptureStderr();
    SingleInstance start{QString()};
    EXPECT_EQ(start.claim({}), Role::Alone);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("no private runtime folder"), std::string::npos) << said;
    EXPECT_EQ(said.find("logins"), std::string::npos) << said;
    EXPECT_TRUE(QDir(runtime.path()).isEmpty());
}

// The connected end of a local socket to `path`, or -1.
int ConnectTo(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST_F(SingleInstanceTest, AConnectionThatSendsNothingIsLetGo) {
    SingleInstance first(path());
    ASSERT_EQ(first.claim({}), Role::First);
    first.serve();
    const int idle = ConnectTo(path());
    ASSERT_GE(idle, 0);
    // The portal closes its end: the idle one reads the end of the stream.
    bool closed = false;
    ASSERT_TRUE(WaitUntil(
        [&] {
            pollfd ready{idle, POLLIN, 0};
            char byte;
            closed = ::poll(&ready, 1, 0) == 1 && ::recv(idle, &byte, 1, MSG_DONTWAIT) == 0;
            return closed;
        },
        20000));
    ::close(idle);

    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    SingleInstance later(path());
    EXPECT_EQ(later.claim("after"), Role::HandedOver);
    ASSERT_TRUE(WaitUntil([&] { return !asked.isEmpty(); }, 5000));
}

TEST_F(SingleInstanceTest, StartsInQuickSuccessionActivateOnceAndOnceMoreWithTheLatestToken) {
    SingleInstance first(path());
    ASSERT_EQ(first.claim({}), Role::First);
    // Five starts at once, as a launcher clicked in a hurry makes them; they wait in the
    // socket's backlog and are read together.
    for (int i = 1; i <= 5; ++i) {
        SingleInstance later(path());
        ASSERT_EQ(later.claim("start-" + QByteArray::number(i)), Role::HandedOver);
    }
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    first.serve();
    ASSERT_TRUE(WaitUntil([&] { return asked.size() >= 2; }, 10000));
    EXPECT_EQ(asked.first().at(0).toByteArray(), QByteArray("start-1"));
    EXPECT_EQ(asked.last().at(0).toByteArray(), QByteArray("start-5"));
    // Nothing more comes once the window has passed.
    QTest::qWait(static_cast<int>(2 * SingleInstance::kActivationWindow.count()));
    EXPECT_LT(asked.size(), 5);
    EXPECT_EQ(asked.last().at(0).toByteArray(), QByteArray("start-5"));
}

TEST(PrivateRuntimeFolder, OnlyARealFolderOfThisUserThatNoOneElseCanEnter) {
    QTemporaryDir base;
    const QString folder = base.filePath(QStringLiteral("runtime"));
    struct Case {
        const char* name;
        std::function<QString()> make;
        bool privateFolder;
    };
    const auto folderWithMode = [&](mode_t mode) {
        QDir().mkdir(folder);
        ::chmod(QFile::encodeName(folder).constData(), mode);
        return folder;
    };
    const Case cases[] = {
        {"0700", [&] { return folderWithMode(0700); }, true},
        {"0755", [&] { return folderWithMode(0755); }, false},
        {"0711", [&] { return folderWithMode(0711); }, false},
        {"1700 (sticky)", [&] { return folderWithMode(01700); }, false},
        {"a link to a 0700 folder",
         [&] {
             folderWithMode(0700);
             const QString link = base.filePath(QStringLiteral("link"));
             QFile::link(folder, link);
             return link;
         },
         false},
        {"a file",
         [&] {
             QFile file(folder);
             file.open(QIODevice::WriteOnly);
             ::chmod(QFile::encodeName(folder).constData(), 0700);
             return folder;
         },
         false},
        {"missing", [&] { return folder; }, false},
        {"no name", [] { return QString(); }, false},
    };
    for (const Case& c : cases) {
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        QFile::remove(base.filePath(QStringLiteral("link")));
        EXPECT_EQ(SingleInstance::PrivateRuntimeFolder(c.make()), c.privateFolder) << c.name;
    }
    if (::geteuid() == 0) {  // another user's folder can only be made by root
        folderWithMode(0700);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        EXPECT_FALSE(SingleInstance::PrivateRuntimeFolder(folder)) << "another user's";
    }
}

TEST(StartupIdTime, IsTheNumberAfterTheLastTimeMark) {
    struct Case {
        const char* id;
        std::optional<std::uint32_t> time;
    };
    const Case cases[] = {
        {"launcher-1234-host-quorin-tv-0_TIME5678", 5678},
        {"a_TIME1_TIME42", 42},
        {"_TIME4294967295", 4294967295u},
        {"no-time-here", std::nullopt},
        {"broken_TIME12x", std::nullopt},
        {"_TIME", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(StartupIdTime(c.id), c.time) << c.id;
}

TEST(ActivatePortalWindow, RestoresAMinimisedWindowAndShowsIt) {
    QWidget window;
    window.resize(200, 100);
    window.showMinimized();
    ASSERT_TRUE(WaitUntil([&] { return window.isMinimized(); }, 5000));
    ActivatePortalWindow(&window, {});
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());

    window.hide();
    ActivatePortalWindow(&window, "x_TIME0");
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace quorin
