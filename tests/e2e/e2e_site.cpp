// SPDX-License-Identifier: MIT
// e2e_site: the site stand-in for the end-to-end tests, where some targets never answer.
//   e2e_site --port PORT [--hang KEY]...
// A KEY follows the stand-in's keying rule ("/count/count.asp?id=1"). Every request is logged
// on stderr as "METHOD TARGET", the moment it arrives. Serves until SIGINT or SIGTERM.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tools/site/site_server.h"

int main(int argc, char** argv) {
    int port = -1;
    std::vector<std::string> hung;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        if (option == "--port") {
            port = std::atoi(argv[i + 1]);
        } else if (option == "--hang") {
            hung.emplace_back(argv[i + 1]);
        } else {
            break;
        }
    }
    if (port <= 0 || argc % 2 == 0) {
        std::fputs("usage: e2e_site --port PORT [--hang KEY]...\n", stderr);
        return 2;
    }

    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    quorin::site::SiteServer server("127.0.0.1", port);
    std::mutex logMutex;
    server.SetRequestObserver([&logMutex](const quorin::site::RequestRecord& record) {
        std::lock_guard lock(logMutex);
        std::cerr << record.method << ' ' << record.target << std::endl;
    });
    for (const std::string& key : hung) server.SetFault(key, quorin::site::Fault::Hang);
    if (!server.Start()) {
        std::fprintf(stderr, "e2e_site: can't listen on port %d\n", port);
        return 1;
    }
    std::printf("serving on %s\n", server.BaseUrl().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    server.Stop();
    return 0;
}
