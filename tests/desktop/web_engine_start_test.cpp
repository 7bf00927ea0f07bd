// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <memory>
#include <optional>

#include "app/page_texts.h"
#include "platform/desktop/web_engine_start.h"
#include "platform/web/portal_web_view.h"
#include "platform/web/web_profile.h"
#include "platform/web/web_room.h"
#include "tests/support/gui_testing.h"
#include "tools/site/site_server.h"

namespace quorin {
namespace {

using testing::WaitUntil;

// The engine's own media controls on the session bus are off: the portal offers its own. The
// media buffers are bounded.
#define kNoMediaKeys "--disable-features=HardwareMediaKeyHandling"
#define kBuffers "--mse-video-buffer-size-limit-mb=24 --mse-audio-buffer-size-limit-mb=4"

TEST(EngineSwitches, OursFirstThenTheUsersKeptAsTheyWere) {
    struct Case {
        const char* name;
        const char* user;
        bool gpu;
        const char* expected;
    };
    const Case cases[] = {
        {"nothing set, no GPU", "", false, "--disable-gpu --lang=zh-CN " kNoMediaKeys " " kBuffers},
        {"nothing set, a GPU", "", true, "--lang=zh-CN " kNoMediaKeys " " kBuffers},
        {"the user's switches follow ours", "--enable-logging", false,
         "--disable-gpu --lang=zh-CN " kNoMediaKeys " " kBuffers " --enable-logging"},
        {"the user's buffer size wins", "--mse-video-buffer-size-limit-mb=200", false,
         "--disable-gpu --lang=zh-CN " kNoMediaKeys
         " --mse-audio-buffer-size-limit-mb=4 --mse-video-buffer-size-limit-mb=200"},
        {"the user's language wins", "--lang=en-US", false,
         "--disable-gpu " kNoMediaKeys " " kBuffers " --lang=en-US"},
        {"the user's language without a value", "--lang", true,
         kNoMediaKeys " " kBuffers " --lang"},
        {"a switch the user set is not doubled", "--disable-gpu", false,
         "--lang=zh-CN " kNoMediaKeys " " kBuffers " --disable-gpu"},
        {"the user's features stay theirs", "--disable-features=X", true,
         "--lang=zh-CN " kBuffers " --disable-features=X"},
        {"only the name counts, not a prefix", "--language=x", true,
         "--lang=zh-CN " kNoMediaKeys " " kBuffers " --language=x"},
        {"spaces tidied", "  --a   --b=1\t", true,
         "--lang=zh-CN " kNoMediaKeys " " kBuffers " --a --b=1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EngineSwitches(c.user, c.gpu), QByteArray(c.expected)) << c.name;
}

// A web view on the portal's profile, as the program makes it.
struct ChineseViewFixture : ::testing::Test {
    QTemporaryDir folder;
    std::unique_ptr<WebProfile> profile;
    std::unique_ptr<WebRoom> room;
    std::unique_ptr<PortalWebView> view;

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        profile = std::make_unique<WebProfile>(WebProfileFolders{
            folder.filePath(QStringLiteral("data")), folder.filePath(QStringLiteral("cache"))});
        room = std::make_unique<WebRoom>(*profile, SiteHostsOf(MainWindowDefinition()),
                                         WebPageTexts());
        view.reset(room->makeView(nullptr));
        view->resize(696, 420);
        view->show();
    }
    void TearDown() override {
        view.reset();
        room.reset();
        profile.reset();
    }

    // Answers may come after a wait has given up: they land in shared state, never on a
    // stack that is gone.
    bool Load(const QUrl& url) {
        auto finished = std::make_shared<bool>(false);
        const QMetaObject::Connection connection =
            QObject::connect(view->page(), &QWebEnginePage::loadFinished, view.get(),
                             [finished] { *finished = true; });
        view->load(url);
        const bool loaded = WaitUntil([&] { return *finished; });
        QObject::disconnect(connection);
        return loaded;
    }
    QString Run(const QString& script) {
        auto result = std::make_shared<std::optional<QString>>();
        view->page()->runJavaScript(
            script, [result](const QVariant& value) { *result = value.toString(); });
        return WaitUntil([&] { return result->has_value(); }) ? **result
                                                              : QStringLiteral("<no answer>");
    }
    QString PlainText() {
        auto result = std::make_shared<std::optional<QString>>();
        view->page()->toPlainText([result](const QString& text) { *result = text; });
        return WaitUntil([&] { return result->has_value(); }) ? **result : QString();
    }
};

TEST_F(ChineseViewFixture, PagesAreAskedForInChineseAndSeeChineseAsTheLanguage) {
    site::SiteServer site;
    ASSERT_TRUE(site.Start());
    ASSERT_TRUE(Load(QUrl(QString::fromStdString(site.BaseUrl() + "/LIve.Asp"))));
    const auto requests = site.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().target, "/LIve.Asp");
    EXPECT_EQ(requests.front().acceptLanguage, "zh-CN,zh;q=0.9");
    EXPECT_EQ(Run(QStringLiteral("navigator.language + ' ' + navigator.languages.join(',')")),
              QStringLiteral("zh-CN zh-CN,zh"));
}

TEST_F(ChineseViewFixture, AnUnreachablePageShowsTheEnginesErrorPageInChinese) {
    // A port that was free a moment ago: nothing answers there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();

    Load(QUrl(QStringLiteral("http://127.0.0.1:%1/LIve.Asp").arg(port)));
    QString text;
    ASSERT_TRUE(WaitUntil([&] {
        text = PlainText();
        return text.contains(QStringLiteral("无法访问此网站"));
    })) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("This site can"))) << text.toStdString();
}

TEST_F(ChineseViewFixture, ContextMenuEntriesAreChinese) {
    struct Case {
        QWebEnginePage::WebAction action;
        const char* english;
    };
    for (const Case& c :
         {Case{QWebEnginePage::Back, "Back"}, Case{QWebEnginePage::Reload, "Reload"},
          Case{QWebEnginePage::Copy, "Copy"}}) {
        const QString text = view->pageAction(c.action)->text();
        EXPECT_FALSE(text.isEmpty()) << c.english;
        EXPECT_FALSE(text.contains(QString::fromLatin1(c.english), Qt::CaseInsensitive))
            << c.english << " reads " << text.toStdString();
    }
}

}  // namespace
}  // namespace quorin
