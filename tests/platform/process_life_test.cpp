// SPDX-License-Identifier: MIT
// Ending the program, in a child process of the test: the steps added before the exit run in
// order with their deadlines, then the process leaves with the exit code at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/process/process_life.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;

struct Ended {
    int exitCode = -1;
    std::string written;  // what the child wrote to the pipe, in order
};

// Runs `body` in a child process that writes to `out` and never returns from it.
template <typename Body>
Ended RunInChild(Body body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        body(pipeEnds[1]);
        _exit(99);  // the end did not end the process
    }
    close(pipeEnds[1]);
    Ended ended;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        ended.written.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status))
        ended.exitCode = WEXITSTATUS(status);
    return ended;
}

void Write(int fd, const char* text) {
    (void)!write(fd, text, std::char_traits<char>::length(text));
}

TEST(ProgramProcess, EndRunsTheStepsInOrderThenExitsWithTheCode) {
    const Ended ended = RunInChild([](int out) {
        ProgramProcess process;
        const auto added = ProgramProcess::Clock::now();
        process.BeforeExit(2000ms, [out, added](ProgramProcess::Clock::time_point deadline) {
            // Each step is told its own budget from the moment the end began.
            Write(out, deadline - added >= 2000ms && deadline - added < 3000ms ? "first " : "bad ");
        });
        process.BeforeExit(50ms, [out](ProgramProcess::Clock::time_point deadline) {
            Write(out, deadline - ProgramProcess::Clock::now() <= 50ms ? "second " : "bad ");
        });
        process.End(3);
    });
    EXPECT_EQ(ended.written, "first second ");
    EXPECT_EQ(ended.exitCode, 3);
}

// A step that ends the program itself goes straight to the exit: the steps are not run again
// and the later ones are skipped. (So the desktop's signals must not reach End() once the end
// has begun: TerminationWatch.)
TEST(ProgramProcess, EndFromAStepLeavesAtOnce) {
    const Ended ended = RunInChild([](int out) {
        ProgramProcess process;
        process.BeforeExit(1000ms, [&process, out](ProgramProcess::Clock::time_point) {
            Write(out, "first ");
            process.End(4);
        });
        process.BeforeExit(1000ms,
                           [out](ProgramProcess::Clock::time_point) { Write(out, "second "); });
        process.End(0);
    });
    EXPECT_EQ(ended.written, "first ");
    EXPECT_EQ(ended.exitCode, 4);
}

// Without steps the end is what it always was: the exit code, nothing else.
TEST(ProgramProcess, EndWithoutStepsExitsWithTheCode) {
    const Ended ended = RunInChild([](int) { ProgramProcess().End(0); });
    EXPECT_EQ(ended.exitCode, 0);
}

}  // namespace
}  // namespace quorin
