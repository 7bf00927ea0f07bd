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

namespace quorin {
namespace {

// Web-engine helpers are descendants of this process; an immediate exit must not orphan them.
// Only they are killed: anything else started from here (a browser, say) is left alone.
void KillWebEngineHelpers() {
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
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // "pid (name) state ppid ...": the name may hold spaces, so it ends at the last ')'.
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open) continue;
        const QByteArray name = line.mid(open + 1, close - open - 1);
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 2) continue;
        // The kernel keeps 15 characters of a name: "QtWebEngineProc".
        const bool helper =
            QByteArrayLiteral("QtWebEngineProcess").startsWith(name) && name.size() >= 11;
        children.emplace(static_cast<pid_t>(fields[1].toInt()), Process{pid, helper});
    }
    std::vector<pid_t> pending{getpid()};
    while (!pending.empty()) {
        const pid_t parent = pending.back();
        pending.pop_back();
        const auto [first, last] = children.equal_range(parent);
        for (auto it = first; it != last; ++it) {
            if (!it->second.helper) continue;
            ::kill(it->second.pid, SIGKILL);
            pending.push_back(it->second.pid);
        }
    }
}

}  // namespace

void ProgramProcess::BeforeExit(std::chrono::milliseconds budget, ExitStep step) {
    steps_.push_back({budget, std::move(step)});
}

void ProgramProcess::StartWorker(std::function<void()> work) {
    std::thread(std::move(work)).detach();
}

void ProgramProcess::End(int exitCode) {
    // A step that ends the program itself goes straight to the exit.
    if (!ending_) {
        ending_ = true;
        for (const Step& step : steps_) step.run(Clock::now() + step.budget);
    }
    std::fflush(nullptr);
    KillWebEngineHelpers();
    ::_exit(exitCode);
}

}  // namespace quorin
