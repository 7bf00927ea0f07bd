// SPDX-License-Identifier: MIT
// The main of every test program with a user interface (tests/CMakeLists.txt,
// quorin_gui_test_main), set up as the program asks:
//   QUORIN_TEST_PRIVATE_SESSION   a session bus, HOME and XDG_RUNTIME_DIR of the tests' own:
//                                 nothing said on the bus reaches the desktop's, and the tests
//                                 can offer the services the engine looks for; without it,
//                                 no session bus at all
//   QUORIN_TEST_ENGINE_AS_PROGRAM the web engine started as the program starts it: the same
//                                 switches and translations, so the tests see what the user sees
// Every program gets a display of its own. Listing the tests (ctest does it before each run,
// within a few seconds) starts nothing; InitGoogleTest takes its flags out of argv, so the flag
// is read from GoogleTest.
// A test still running after QUORIN_TEST_HUNG_AFTER seconds (default 100), or a program whose
// end takes that long, has the stacks of its threads printed and is aborted: the timeout ctest
// would end it with says nothing of where it waited.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/side_process.h"
#if QUORIN_TEST_ENGINE_AS_PROGRAM
#include "platform/desktop/web_engine_start.h"
#endif

extern char** environ;

namespace {

using namespace std::chrono_literals;

// Prints the stacks of every thread of this process with gdb, waiting for it at most `limit`.
void PrintStacks(std::chrono::seconds limit) {
    const std::string pid = std::to_string(getpid());
    const char* argv[] = {
        "gdb", "-batch", "-nx", "-p", pid.c_str(), "-ex", "thread apply all bt 40", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t gdb = 0;
    const int failed =
        posix_spawnp(&gdb, "gdb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        std::fputs("(no stacks: gdb could not be started)\n", stderr);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (waitpid(gdb, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(gdb, SIGKILL);
            waitpid(gdb, nullptr, 0);
            std::fputs("(gdb gave no stacks in time)\n", stderr);
            return;
        }
        std::this_thread::sleep_for(100ms);
    }
}

// Arms a deadline when a test starts and disarms it when the test ends.
class HungTestReport final : public ::testing::EmptyTestEventListener {
  public:
    explicit HungTestReport(std::chrono::seconds after) : after_(after) {
        // gdb, a child, may attach to its parent where Yama restricts ptrace to descendants.
        prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
        watcher_ = std::thread([this] { watch(); });
    }
    ~HungTestReport() override {
        {
            const std::lock_guard lock(mutex_);
            ending_ = true;
        }
        changed_.notify_all();
        watcher_.join();
    }

    void OnTestStart(const ::testing::TestInfo& test) override {
        const std::lock_guard lock(mutex_);
        name_ = std::string(test.test_suite_name()) + "." + test.name();
        deadline_ = std::chrono::steady_clock::now() + after_;
        changed_.notify_all();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        const std::lock_guard lock(mutex_);
        deadline_.reset();
        changed_.notify_all();
    }
    // The program's own end (the application and the web engine going) is watched as well.
    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        const std::lock_guard lock(mutex_);
        name_ = "the program's end";
        deadline_ = std::chrono::steady_clock::now() + after_;
        changed_.notify_all();
    }

  private:
    void watch() {
        std::unique_lock lock(mutex_);
        while (!ending_) {
            if (!deadline_) {
                changed_.wait(lock);
            } else if (changed_.wait_until(lock, *deadline_) == std::cv_status::timeout &&
                       deadline_ && std::chrono::steady_clock::now() >= *deadline_) {
                std::fprintf(stderr, "[ HUNG     ] %s still runs after %lld s; its stacks:\n",
                             name_.c_str(), static_cast<long long>(after_.count()));
                PrintStacks(40s);
                std::fprintf(stderr, "[ HUNG     ] %s aborted\n", name_.c_str());
                std::abort();
            }
        }
    }

    const std::chrono::seconds after_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    std::string name_;
    bool ending_ = false;
    std::thread watcher_;
};

std::chrono::seconds HungAfter() {
    const char* value = std::getenv("QUORIN_TEST_HUNG_AFTER");
    const long seconds = value ? std::strtol(value, nullptr, 10) : 0;
    return std::chrono::seconds(seconds > 0 ? seconds : 100);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    ::testing::UnitTest::GetInstance()->listeners().Append(new HungTestReport(HungAfter()));

#if QUORIN_TEST_PRIVATE_SESSION
    QTemporaryDir home;
    QTemporaryDir runtime;
    quorin::testing::SideProcess bus;
    const std::string busAddress =
        bus.start({"dbus-daemon", "--session", "--nofork", "--print-address=1"});
    if (!home.isValid() || !runtime.isValid() || busAddress.empty()) {
        std::fputs("no private session bus for the tests (is dbus-daemon installed?)\n", stderr);
        return 1;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
#else
    // No session bus: without an address the engine's D-Bus library runs dbus-launch from a
    // thread of the engine, which leaves a bus behind and, under AddressSanitizer, can deadlock
    // in its forked child (the sanitizer's allocator lock held at the fork), the program waiting
    // for that child for ever.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
#endif
    quorin::testing::SideProcess display;
    if (!quorin::testing::UseOwnDisplay(display)) return 1;
#if QUORIN_TEST_PRIVATE_SESSION
    // A Wayland compositor's socket is named within the runtime folder replaced here: it is
    // kept by its full path, which libwayland takes as well.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* runtimeBefore = std::getenv("XDG_RUNTIME_DIR");
    if (wayland && *wayland && *wayland != '/' && runtimeBefore)
        setenv("WAYLAND_DISPLAY", (std::string(runtimeBefore) + '/' + wayland).c_str(), 1);
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
#endif

#if QUORIN_TEST_ENGINE_AS_PROGRAM
    quorin::PrepareWebEngine();
#else
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
#if QUORIN_TEST_ENGINE_AS_PROGRAM
    if (quorin::InstallChineseTranslations(app) != 2) {
        std::fputs("the Chinese translations of Qt and the web engine are missing\n", stderr);
        return 1;
    }
#endif
    return RUN_ALL_TESTS();
}
