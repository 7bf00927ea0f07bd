// SPDX-License-Identifier: MIT
#include "platform/desktop/termination_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>

namespace quorin {
namespace {

// Turns termination signals into one Qt signal and a timed last resort. The handler only writes a
// byte into each of two pipes: the notifier reads one in the event loop and emits
// terminationRequested(), while a separate thread reads the other, counts down the delay and runs
// the backstop. arm() enters that second path directly. The pipe ends are globals shared by
// handler, thread and object, so the destructor detaches the signals and joins the thread before
// it closes them.
constexpr std::array kSignals = {SIGTERM, SIGHUP, SIGINT};

// What the handler writes to: the user-interface thread's end and the backstop's. Set while a
// watch exists; a signal handler can only reach globals.
int gUiWrite = -1;
int gBackstopWrite = -1;
int gUiRead = -1;
int gBackstopRead = -1;

constexpr char kArm = 'a';
constexpr char kQuit = 'q';

void WriteByte(int fd, char byte) {
    if (fd < 0) return;
    // The handler may interrupt code that is about to check errno, so a change made by write()
    // must not show.
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    errno = saved;
}

void OnSignal(int) {
    WriteByte(gBackstopWrite, kArm);
    WriteByte(gUiWrite, kArm);
}

bool MakePipe(int& readEnd, int& writeEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    readEnd = fds[0];
    writeEnd = fds[1];
    return true;
}

}  // namespace

TerminationWatch::TerminationWatch(std::chrono::milliseconds backstopDelay, Backstop backstop,
                                   QObject* parent)
    : QObject(parent), backstopDelay_(backstopDelay), backstop_(std::move(backstop)) {
    if (!MakePipe(gUiRead, gUiWrite) || !MakePipe(gBackstopRead, gBackstopWrite)) return;
    ::fcntl(gUiWrite, F_SETFL, O_NONBLOCK);
    ::fcntl(gBackstopWrite, F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(gUiRead, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        if (::read(gUiRead, &byte, 1) != 1 || ended_) return;
        ended_ = true;
        Q_EMIT terminationRequested();
    });
    backstopThread_ = std::thread([this] { watchBackstop(); });

    struct sigaction action{};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

TerminationWatch::~TerminationWatch() {
    for (int signal : kSignals) ::signal(signal, SIG_DFL);
    WriteByte(gBackstopWrite, kQuit);
    if (backstopThread_.joinable()) backstopThread_.join();
    for (int* fd : {&gUiRead, &gUiWrite, &gBackstopRead, &gBackstopWrite}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

void TerminationWatch::endBegun() {
    // A signal that came before, still waiting in the pipe, is read and dropped as a later
    // one: the end it asks for is under way.
    ended_ = true;
    WriteByte(gBackstopWrite, kArm);
}

void TerminationWatch::watchBackstop() {
    // Waits for the first arming, then for the delay; a quit ends the wait either way.
    char byte = 0;
    ssize_t got = 0;
    do {
        got = ::read(gBackstopRead, &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (got != 1 || byte == kQuit) return;
    const auto deadline = std::chrono::steady_clock::now() + backstopDelay_;
    for (;;) {
        // Rounded up: a wait cut to whole milliseconds downwards would end before the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd quit{gBackstopRead, POLLIN, 0};
        // Another arming byte also ends the poll; it is consumed and the wait resumes towards the
        // same deadline: with a delay of 2000 ms and a second signal after 300 ms, about 1700 ms
        // are left.
        if (::poll(&quit, 1, static_cast<int>(left.count())) > 0 &&
            ::read(gBackstopRead, &byte, 1) == 1 && byte == kQuit)
            return;
    }
    backstop_();
}

}  // namespace quorin
