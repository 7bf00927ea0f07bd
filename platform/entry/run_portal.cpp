// SPDX-License-Identifier: MIT
#include "platform/entry/run_portal.h"

#include <unistd.h>
#include <QApplication>
#include <QIcon>

#include "app/product.h"
#include "app/window_registry.h"
#include "platform/desktop/media_controls.h"
#include "platform/desktop/network_reachability.h"
#include "platform/desktop/single_instance.h"
#include "platform/desktop/termination_watch.h"
#include "platform/desktop/web_engine_start.h"
#include "platform/web/web_profile.h"
#include "platform/web/web_room.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;

// However it ends, the process is gone this long after the end began: a logout must never be
// held up. Writing the web profile out gets most of it.
constexpr std::chrono::milliseconds kEndBackstop = 2000ms;
constexpr std::chrono::milliseconds kProfileWriteBudget = 1800ms;

// The windows vanish at once, before the end writes the profile.
void HideWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

int RunPortal(int /*argc*/, char** /*argv*/, const HostFactory& makeHost) {
    // One portal per user and display: a later start hands over before it makes anything.
    SingleInstance instance(SingleInstance::DefaultSocketPath());
    const SingleInstance::Role role = instance.claim(StartupActivationToken());
    if (role == SingleInstance::Role::HandedOver) return 0;

    PrepareWebEngine();
    // The engine names the program by its first argument to the desktop (the screen saver's
    // list of what keeps the screen awake, say): the name, not the path it was started by.
    char programName[] = QUORIN_APP_ID;
    char* qtArgv[] = {programName, nullptr};
    int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral(QUORIN_APP_ID));
    QApplication::setApplicationVersion(QStringLiteral(QUORIN_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(QUORIN_APP_ID));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/quorin.ico")));
    // Message boxes and the web engine's own texts speak the program's language whatever the
    // desktop's locale.
    InstallChineseTranslations(app);

    instance.serve();
    // Two engines must never share one kept profile, and the single-instance lock can't see to
    // that: a portal on another display (a second seat, VNC, ssh -X) holds a lock of its own,
    // and a start that runs alone holds none. The profile's own lock decides (WebProfile).
    WebProfile webProfile(WebProfileFolders::ForUser());

    // The web pages, on the kept profile; they outlive the host and its windows.
    WebRoom web(webProfile, SiteHostsOf(MainWindowDefinition()), WebPageTexts());

    ProgramProcess process;
    // The backstop does nothing that can block: fflush could wait for a lock another thread
    // holds, and output not yet written is lost anyway with a process that hangs.
    TerminationWatch termination(kEndBackstop, [] { ::_exit(0); });
    process.BeforeExit(kProfileWriteBudget, [&termination, &web, &webProfile](
                                                ProgramProcess::Clock::time_point deadline) {
        // First of all: the steps below run the events, and a signal reported there would
        // begin the end again and leave in the middle of the profile's write.
        termination.endBegun();
        HideWindows();
        web.closeViews();
        webProfile.writeOut(deadline);
    });
    const std::unique_ptr<QtUiHost> host =
        makeHost ? makeHost(&Dispatch, process, web)
                 : std::make_unique<QtUiHost>(&Dispatch, process, web);
    // The portal brought up from outside: its pages come home first (the portal's window is
    // hidden while the live page is in the mini player).
    const auto bringUp = [&host, &web](const QByteArray& token) {
        web.bringPagesHome();
        ActivatePortalWindow(host->window(WindowId::Main), token);
    };
    QObject::connect(&instance, &SingleInstance::activationRequested, host.get(), bringUp);
    // The desktop ends the portal without asking: as after the exit confirmation.
    QObject::connect(&termination, &TerminationWatch::terminationRequested, host.get(),
                     [&host] { host->EndProgram(0); });
    // Failed reads and pages are tried again at once when NetworkManager says the network is
    // back; without it, after their delays.
    NetworkReachability reachability;
    reachability.watchSystem();
    QObject::connect(&reachability, &NetworkReachability::becameReachable, host.get(),
                     &QtUiHost::retryWaitingReads);
    QObject::connect(&reachability, &NetworkReachability::becameReachable, &web,
                     &WebRoom::reloadWaitingPages);
    // The desktop's media controls follow the page heard.
    MediaControls mediaControls(web.heardMedia(), [&bringUp] { bringUp({}); });
    ProgramEntry(*host);
    return 0;
}

}  // namespace quorin
