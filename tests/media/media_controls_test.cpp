// SPDX-License-Identifier: MIT
// The desktop's media controls over the tests' private session bus, called as the desktop
// calls them: from a connection of their own, through the bus daemon.
#include <gtest/gtest.h>
#include <unistd.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <string>

#include "platform/desktop/media_controls.h"
#include "platform/web/heard_page.h"
#include "platform/web/page_media.h"
#include "platform/web/web_profile.h"
#include "platform/web/web_room.h"
#include "tests/media/media_testing.h"
#include "tests/support/side_process.h"

namespace quorin {
namespace {

using testing::WaitUntil;

constexpr char kRoot[] = "org.mpris.MediaPlayer2";
constexpr char kPlayer[] = "org.mpris.MediaPlayer2.Player";

// What the desktop's side sees of the controls: a connection of its own to the same bus.
class Desktop : public QObject {
    Q_OBJECT
  public:
    explicit Desktop(QString service)
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                             QStringLiteral("desktop"))),
          service_(std::move(service)) {
        bus_.connect(service_, QLatin1String(MediaControls::kObjectPath),
                     QStringLiteral("org.freedesktop.DBus.Properties"),
                     QStringLiteral("PropertiesChanged"), this,
                     SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    }
    ~Desktop() override { QDBusConnection::disconnectFromBus(QStringLiteral("desktop")); }

    // Calls a method and waits for its answer without holding up the portal's side.
    QDBusMessage call(const char* interface, const char* method, QVariantList arguments = {}) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(service_, QLatin1String(MediaControls::kObjectPath),
                                           QLatin1String(interface), QLatin1String(method));
        message.setArguments(arguments);
        QDBusPendingCall pending = bus_.asyncCall(message, 10000);
        WaitUntil([&] { return pending.isFinished(); }, 15000);
        return pending.reply();
    }
    QVariant get(const char* interface, const char* property) {
        const QDBusMessage reply = call("org.freedesktop.DBus.Properties", "Get",
                                        {QLatin1String(interface), QLatin1String(property)});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }
    QDBusMessage set(const char* interface, const char* property, const QVariant& value) {
        return call("org.freedesktop.DBus.Properties", "Set",
                    {QLatin1String(interface), QLatin1String(property),
                     QVariant::fromValue(QDBusVariant(value))});
    }
    // Every value a property was announced with, in order, from the `from`th PropertiesChanged
    // on.
    QVariantList announced(const QString& property, qsizetype from = 0) const {
        QVariantList values;
        for (qsizetype i = from; i < changes_.size(); ++i)
            if (changes_[i].contains(property)) values << changes_[i].value(property);
        return values;
    }
    // How many PropertiesChanged have come.
    qsizetype changes() const { return changes_.size(); }

  private Q_SLOTS:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList&) {
        if (interface == QLatin1String(kPlayer)) changes_ << changed;
    }

  private:
    QDBusConnection bus_;
    QString service_;
    QList<QVariantMap> changes_;
};

class MediaControlsTest : public MediaTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MediaControlsTest, FollowTheHeardPageOverTheBus) {
    int raised = 0;
    MediaControls controls(room->heardMedia(), [&raised] { ++raised; });
    ASSERT_EQ(controls.serviceName(), QLatin1String(MediaControls::kServiceName));
    Desktop desktop(controls.serviceName());

    EXPECT_EQ(desktop.get(kRoot, "Identity").toString(), QStringLiteral(u"Quorin网络电视4"));
    EXPECT_EQ(desktop.get(kRoot, "DesktopEntry").toString(), QStringLiteral("quorin-tv"));
    EXPECT_EQ(desktop.get(kRoot, "CanQuit"), QVariant(false));
    EXPECT_EQ(desktop.get(kRoot, "CanRaise"), QVariant(true));
    for (const char* yes : {"CanPlay", "CanPause", "CanControl"})
        EXPECT_EQ(desktop.get(kPlayer, yes), QVariant(true)) << yes;
    for (const char* no : {"CanGoNext", "CanGoPrevious", "CanSeek"})
        EXPECT_EQ(desktop.get(kPlayer, no), QVariant(false)) << no;
    EXPECT_EQ(desktop.get(kPlayer, "Rate"), QVariant(1.0));
    EXPECT_EQ(desktop.get(kPlayer, "Position"), QVariant(qlonglong{0}));

    ASSERT_TRUE(Load(0, GetParam()));
    ASSERT_TRUE(WaitForPlaying(0)) << "paused: " << VideoOf(0).paused;
    EXPECT_TRUE(WaitUntil(
        [&] { return desktop.get(kPlayer, "PlaybackStatus").toString() == u"Playing"; }, 10000));
    const QVariantMap metadata =
        qdbus_cast<QVariantMap>(desktop.get(kPlayer, "Metadata").value<QDBusArgument>());
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(), views[0]->title());
    EXPECT_FALSE(
        metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path().isEmpty());

    // Pause through the bus: the video stops, frames and all, and the desktop is told.
    EXPECT_EQ(desktop.call(kPlayer, "Pause").type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(WaitUntil([&] { return VideoOf(0).paused; }, 10000));
    const int frames = VideoOf(0).decodedFrames;
    QTest::qWait(1000);
    EXPECT_EQ(VideoOf(0).decodedFrames, frames) << "frames go on after the pause";
    EXPECT_TRUE(WaitUntil(
        [&] {
            return desktop.announced(QStringLiteral("PlaybackStatus"))
                .contains(QStringLiteral("Paused"));
        },
        10000))
        << "no PropertiesChanged with Paused";
    EXPECT_EQ(desktop.get(kPlayer, "PlaybackStatus").toString(), QStringLiteral("Paused"));

    // The volume set through the bus reaches the video.
    EXPECT_EQ(desktop.set(kPlayer, "Volume", 0.25).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(WaitUntil([&] { return VideoOf(0).volume == 0.25; }, 10000))
        << "volume " << VideoOf(0).volume;
    EXPECT_TRUE(WaitUntil(
        [&] { return desktop.announced(QStringLiteral("Volume")).contains(QVariant(0.25)); },
        10000));

    // PlayPause plays again; Stop pauses, as there is nothing to rewind.
    desktop.call(kPlayer, "PlayPause");
    EXPECT_TRUE(WaitForPlaying(0));
    desktop.call(kPlayer, "Stop");
    EXPECT_TRUE(WaitUntil([&] { return VideoOf(0).paused; }, 10000));

    desktop.call(kRoot, "Raise");
    EXPECT_EQ(raised, 1);
}

INSTANTIATE_TEST_SUITE_P(Frames, MediaControlsTest, ::testing::Values("/LIve.Asp", "/outer.htm"),
                         [](const auto& page) {
                             return std::string(page.param) == "/LIve.Asp"
                                        ? std::string("InThePage")
                                        : std::string("InAFrameOfAnotherOrigin");
                         });

// A page that changes its title as fast as it can for two seconds, then sets a long one.
constexpr char kTitleFloodPage[] = R"html(<!doctype html><title>start</title><script>
var n = 0, end = Date.now() + 2000;
var timer = setInterval(function () {
    if (Date.now() < end) { document.title = 'title ' + (++n); return; }
    clearInterval(timer);
    window.changes = n;
    document.title = 'last\n' + 'x'.repeat(300);
}, 1);
</script>)html";

// A title changed in a loop does not flood the desktop: the bus hears a few changes a second,
// the last title among them, and a title is shown as one line of kTitleCharacters at most.
TEST_F(MediaTest, TitleFloodReachesTheBusAsAFewChangesOfOneLine) {
    site.SetBody("/flood.htm", kTitleFloodPage, "text/html");
    MediaControls controls(room->heardMedia(), {});
    ASSERT_FALSE(controls.serviceName().isEmpty());
    Desktop desktop(controls.serviceName());
    ASSERT_TRUE(Load(0, "/flood.htm"));
    const QString last = QStringLiteral("last ") +
                         QString(MediaControls::kTitleCharacters - 6, u'x') + QChar(0x2026);
    const auto titles = [&] {
        QStringList shown;
        for (const QVariant& metadata : desktop.announced(QStringLiteral("Metadata")))
            shown << qdbus_cast<QVariantMap>(metadata.value<QDBusArgument>())
                         .value(QStringLiteral("xesam:title"))
                         .toString();
        return shown;
    };
    ASSERT_TRUE(WaitUntil([&] { return titles().contains(last); }, 15000))
        << titles().join(u'|').toStdString();
    const int changes = Eval(views[0], QStringLiteral("window.changes")).toInt();
    ASSERT_GT(changes, 100) << "the page changed its title too slowly to show anything";
    // Two seconds of changes, a few a second, and the page's loading around them.
    EXPECT_LE(titles().size(), 2000 / MediaControls::kAnnounceEvery.count() + 4)
        << changes << " changes in the page";
}

// A live page that plays and pauses its video in a loop when told (toggle(ms)): one change a
// tick, so that each reaches the portal, for `ms`, and then plays on. window.toggles says how
// many changes it made once it is done.
constexpr char kPlayPauseFloodPage[] = R"html(<!doctype html><title>toggling</title>
<body style="margin:0;background:#000">
<video autoplay playsinline data-playlist="/live/channel.m3u8" style="width:640px;height:360px"
 data-type='video/mp4; codecs="avc1.42C01E, mp4a.40.2"'></video>
<script src="/live/live_player.js"></script>
<script>
function toggle(ms) {
    var video = document.querySelector('video'), end = Date.now() + ms, n = 0;
    var timer = setInterval(function () {
        if (Date.now() < end) {
            if (video.paused) video.play().catch(function () {}); else video.pause();
            ++n;
            return;
        }
        clearInterval(timer);
        video.play().catch(function () {});
        window.toggles = n;
    }, 1);
    return true;
}
</script></body>)html";

// Playing and paused reach the bus as the title does: a lone pause arrives, once; a page that
// plays and pauses in a loop is heard a few times a second, and the last it is heard of is how
// it ended (playing), not how its loop began (a pause).
TEST_F(MediaTest, PlayAndPauseInALoopReachTheBusAsAFewChangesEndingAsThePageEnded) {
    site.SetBody("/toggling.htm", kPlayPauseFloodPage, "text/html");
    MediaControls controls(room->heardMedia(), {});
    ASSERT_FALSE(controls.serviceName().isEmpty());
    Desktop desktop(controls.serviceName());
    // The statuses announced from the `from`th PropertiesChanged on, and the last of them.
    const auto statuses = [&](qsizetype from) {
        QStringList said;
        for (const QVariant& status : desktop.announced(QStringLiteral("PlaybackStatus"), from))
            said << status.toString();
        return said;
    };
    const auto lastStatus = [&](qsizetype from) {
        const QStringList said = statuses(from);
        return said.isEmpty() ? QString() : said.last();
    };
    ASSERT_TRUE(Load(0, "/toggling.htm"));
    ASSERT_TRUE(WaitForPlaying(0));
    ASSERT_TRUE(WaitUntil([&] { return lastStatus(0) == u"Playing"; }, 10000));

    const qsizetype beforePause = desktop.changes();
    ASSERT_TRUE(
        Eval(views[0], QStringLiteral("document.querySelector('video').pause(); true")).toBool());
    EXPECT_TRUE(WaitUntil([&] { return lastStatus(beforePause) == u"Paused"; }, 10000))
        << "the pause never reached the bus";
    // Nothing more is said of that one pause.
    QTest::qWait(1000);
    EXPECT_EQ(statuses(beforePause), QStringList{QStringLiteral("Paused")});

    ASSERT_TRUE(
        Eval(views[0], QStringLiteral("document.querySelector('video').play(); true")).toBool());
    ASSERT_TRUE(WaitForPlaying(0));
    ASSERT_TRUE(WaitUntil([&] { return lastStatus(0) == u"Playing"; }, 10000));

    QSignalSpy reached(views[0]->media(), &PageMedia::stateChanged);
    const qsizetype beforeLoop = desktop.changes();
    constexpr int kLoopMs = 2000;
    ASSERT_TRUE(Eval(views[0], QStringLiteral("toggle(%1)").arg(kLoopMs)).toBool());
    ASSERT_TRUE(WaitUntil(
        [&] { return Eval(views[0], QStringLiteral("window.toggles")).toInt() > 0; }, 15000));
    ASSERT_TRUE(WaitForPlaying(0));
    EXPECT_TRUE(WaitUntil([&] { return lastStatus(beforeLoop) == u"Playing"; }, 10000))
        << statuses(beforeLoop).join(u'|').toStdString();
    // What may still have been on its way has come.
    QTest::qWait(1000);
    EXPECT_TRUE(statuses(beforeLoop).contains(QStringLiteral("Paused")))
        << "the loop was not heard at all";
    EXPECT_EQ(lastStatus(beforeLoop), QStringLiteral("Playing"))
        << statuses(beforeLoop).join(u'|').toStdString();
    // The loop's changes, a few a second, and the one after it.
    const qsizetype bound = kLoopMs / MediaControls::kAnnounceEvery.count() + 4;
    ASSERT_GT(reached.count(), 2 * bound)
        << Eval(views[0], QStringLiteral("window.toggles")).toInt()
        << " changes in the page: too few reached the portal to flood anything";
    EXPECT_LE(desktop.changes() - beforeLoop, bound)
        << reached.count() << " changes reached the portal";
}

// A second portal on the same bus (another display) takes a name of its own.
TEST_F(MediaTest, SecondControlsOnTheBusTakeAnInstanceName) {
    MediaControls first(room->heardMedia(), {});
    {
        // The other portal is another process: a connection of its own.
        WebProfile otherProfile(WebProfileFolders::None());
        WebRoom other(otherProfile, SiteHostsOf(MainWindowDefinition()), WebPageTexts());
        MediaControls second(
            other.heardMedia(), {},
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other")));
        EXPECT_EQ(first.serviceName(), QLatin1String(MediaControls::kServiceName));
        EXPECT_EQ(second.serviceName(), QStringLiteral("%1.instance%2")
                                            .arg(QLatin1String(MediaControls::kServiceName))
                                            .arg(::getpid()));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("other"));
}

// A bus daemon of its own that lets nobody own an MPRIS name.
class RefusingBus {
  public:
    bool start() {
        if (!folder_.isValid()) return false;
        const QString config = folder_.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
    <deny own_prefix="org.mpris.MediaPlayer2"/>
  </policy>
</busconfig>
)")
                       .arg(folder_.path())
                       .toUtf8());
        file.close();
        const std::string option = "--config-file=" + config.toStdString();
        address_ = daemon_.start({"dbus-daemon", option.c_str(), "--nofork", "--print-address=1"});
        return !address_.empty();
    }
    QString address() const { return QString::fromStdString(address_); }

  private:
    QTemporaryDir folder_;
    quorin::testing::SideProcess daemon_;
    std::string address_;
};

// Without a bus, or with one that refuses the names, there are no controls; one line says so.
TEST(MediaControlsOff, NoBusOrARefusedNameSaysSoOnce) {
    RefusingBus refusing;
    ASSERT_TRUE(refusing.start());
    struct Case {
        const char* what;
        QString address;
        const char* says;
    };
    const Case cases[] = {
        {"no bus", QStringLiteral("unix:path=/nonexistent/bus"), "no session bus"},
        {"a bus that refuses the name", refusing.address(), "refused the name"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.what);
        QDBusConnection bus = QDBusConnection::connectToBus(c.address, name);
        WebProfile ownProfile(WebProfileFolders::None());
        WebRoom room(ownProfile, SiteHostsOf(MainWindowDefinition()), WebPageTexts());
        ::testing::internal::CaptureStderr();
        std::unique_ptr<MediaControls> controls =
            std::make_unique<MediaControls>(room.heardMedia(), nullptr, bus);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(controls->serviceName().isEmpty()) << c.what;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.what << ": " << said;
        controls.reset();
        QDBusConnection::disconnectFromBus(name);
    }
}

}  // namespace
}  // namespace quorin

#include "media_controls_test.moc"
