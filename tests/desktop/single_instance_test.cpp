// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QFile>
#include <QHostInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <cstring>

#include "platform/desktop/single_instance.h"
#include "tests/platform/gui_testing.h"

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
