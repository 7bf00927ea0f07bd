// SPDX-License-Identifier: MIT
// The media tests run on a session bus of their own, with HOME and XDG_RUNTIME_DIR of their
// own: nothing the engine says on the bus reaches the desktop's, and the tests can offer the
// services the engine looks for.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A private `dbus-daemon --session`, ended with the process.
class PrivateSessionBus {
  public:
    bool start() {
        int out[2];
        if (pipe(out) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // goes with the tests, however they end
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string address;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n') address += c;
        close(out[0]);
        if (pid_ < 0 || address.empty()) return false;
        return setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1) == 0;
    }
    ~PrivateSessionBus() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

  private:
    pid_t pid_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return RUN_ALL_TESTS();

    QTemporaryDir home;
    QTemporaryDir runtime;
    PrivateSessionBus bus;
    if (!home.isValid() || !runtime.isValid() || !bus.start()) {
        std::fputs("media tests: no private session bus (is dbus-daemon installed?)\n", stderr);
        return 1;
    }
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);

    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    return RUN_ALL_TESTS();
}
