// SPDX-License-Identifier: MIT
#include "platform/process/process_life.h"

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <map>
#include <thread>
#include <utility>
#include <vector>

namespace quorin {
namespace {

// Web-engine helpers are descendants of this process; an immediate exit must not orphan them.
// Only they are killed: anything else started from here (a browser, say) is left alone.

// Whether a process name is a helper's: the kernel keeps 15 characters, "QtWebEngineProc".
bool IsHelperName(const QByteArray& name) {
    return QByteArrayLiteral("QtWebEngineProcess").startsWith(name) && name.size() >= 11;
}

// The name of process `pid` ("pid (name) state ppid ..."; the name may hold spaces, so it ends
// at the last ')'), empty when there is none.
QByteArray NameOf(pid_t pid, QByteArray* rest = nullptr) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray line = stat.readAll();
    const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
    if (open < 0 || close < open) return {};
    if (rest) *rest = line.mid(close + 2);
    return line.mid(open + 1, close - open - 1);
}

// The web-engine helpers below this process now: their pids.
std::vector<pid_t> WebEngineHelpers() {
    struct Process {
        pid_t pid;
        bool helper;
    };
    std::multimap<pid_t, Process> children;
    const QStringList entries =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid) continue;
        QByteArray rest;
        const QByteArray name = NameOf(pid, &rest);
        const QList<QByteArray> fields = rest.split(' ');
        if (fields.size() < 2) continue;
        children.emplace(static_cast<pid_t>(fields[1].toInt()), Process{pid, IsHelperName(name)});
    }
    std::vector<pid_t> helpers;
    std::vector<pid_t> pending{getpid()};
    while (!pending.empty()) {
        const pid_t parent = pending.back();
        pending.pop_back();
        const auto [first, last] = children.equal_range(parent);
        for (auto it = first; it != last; ++it) {
            if (!it->second.helper) continue;
            helpers.push_back(it->second.pid);
            pending.push_back(it->second.pid);
        }
    }
    return helpers;
}

// Kills each that is still a helper (a pid that ended may have been given to another process).
void Kill(const std::vector<pid_t>& helpers) {
    for (const pid_t pid : helpers)
        if (IsHelperName(NameOf(pid))) ::kill(pid, SIGKILL);
}

}  // namespace

void ProgramProcess::BeforeExit(std::chrono::milliseconds budget, ExitStep step) {
    steps_.push_back({budget, std::move(step)});
}

void ProgramProcess::StartWorker(std::function<void()> work) {
    std::thread(std::move(work)).detach();
}

void ProgramProcess::End(int exitCode) {
    // The helpers as they are before the steps: a step that tears the pages down makes the
    // engine end some, and one whose parent ends first is no longer found below this process.
    const std::vector<pid_t> before = WebEngineHelpers();
    // A step that ends the program itself goes straight to the exit.
    if (!ending_) {
        ending_ = true;
        for (const Step& step : steps_) step.run(Clock::now() + step.budget);
    }
    std::fflush(nullptr);
    Kill(before);
    Kill(WebEngineHelpers());
    ::_exit(exitCode);
}

}  // namespace quorin
