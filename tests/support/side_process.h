// SPDX-License-Identifier: MIT
#pragma once

// A process the tests run beside them (an X server, a session bus): it prints where it can be
// reached on one line of its standard output once it is ready, and it ends with the tests
// however they end. Asked to end, it is asked again every 200 ms, and killed after kEndWithin:
// Xvfb can miss a SIGTERM that comes just before it waits for its clients, and then waits up to
// its screen saver's 600 s (seen: a test program ending after its tests had passed, waiting for
// its X server until ctest's timeout).
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace quorin::testing {

class SideProcess {
  public:
    static constexpr std::chrono::seconds kEndWithin{5};

    SideProcess() = default;
    SideProcess(const SideProcess&) = delete;
    SideProcess& operator=(const SideProcess&) = delete;
    ~SideProcess() {
        if (pid_ <= 0) return;
        const auto deadline = std::chrono::steady_clock::now() + kEndWithin;
        for (int step = 0; waitpid(pid_, nullptr, WNOHANG) == 0; ++step) {
            if (step % 10 == 0) kill(pid_, SIGTERM);
            if (std::chrono::steady_clock::now() > deadline) {
                std::fprintf(stderr, "tests: %s did not end within %lld s of SIGTERM: killed\n",
                             name_.c_str(), static_cast<long long>(kEndWithin.count()));
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Starts argv and returns the first line it prints, empty when it could not start.
    std::string start(std::initializer_list<const char*> command) {
        std::vector<char*> argv;
        for (const char* word : command) argv.push_back(const_cast<char*>(word));
        argv.push_back(nullptr);
        name_ = argv[0] ? argv[0] : "";
        int out[2];
        if (pipe(out) != 0) return {};
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c = 0;
        while (pid_ > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        return line;
    }

  private:
    pid_t pid_ = -1;
    std::string name_;
};

// Every test process draws on an X server of its own: tests run side by side, and one that
// raises a window or takes the keyboard must not take them from another. QUORIN_TEST_DISPLAY=
// shared keeps the display the tests were started on (to watch them on a desktop). Says so and
// returns false when no X server could be started. -noreset: see scripts/virtual-display.sh.
inline bool UseOwnDisplay(SideProcess& server) {
    const char* wanted = std::getenv("QUORIN_TEST_DISPLAY");
    if (wanted && std::string(wanted) == "shared") return true;
    const std::string number = server.start({"Xvfb", "-displayfd", "1", "-screen", "0",
                                             "1280x1024x24", "-nolisten", "tcp", "-noreset"});
    if (number.empty()) {
        std::fputs("tests: could not start an X server of their own (is Xvfb installed?)\n",
                   stderr);
        return false;
    }
    return setenv("DISPLAY", (":" + number).c_str(), 1) == 0;
}

}  // namespace quorin::testing
