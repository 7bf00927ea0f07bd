// SPDX-License-Identifier: MIT
// quorin-site: serves the Quorin site stand-in until SIGINT or SIGTERM.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/site/channel_files.h"
#include "tools/site/site_server.h"

namespace {

void Usage(std::FILE* to) {
    std::fputs(
        "usage: quorin-site [--bind ADDRESS] [--port PORT] [--fault FAULT[=KEY]]...\n"
        "                   [--set-cookie COOKIE] [--channel FOLDER] [--page KEY=FILE]...\n"
        "  --bind ADDRESS     address to listen on (default 127.0.0.1)\n"
        "  --port PORT        port to listen on, 0 for any free one (default 18080)\n"
        "  --fault FAULT      misbehave on every request: hang, drip, reset, huge, not-found,\n"
        "                     server-error, no-content or redirect-loop (default: answer\n"
        "                     normally)\n"
        "  --fault FAULT=KEY  misbehave only on KEY, e.g. hang=/count/count.asp?id=1\n"
        "  --set-cookie COOKIE  send Set-Cookie: COOKIE with every answer, e.g.\n"
        "                     'login=alice; Max-Age=86400; Path=/'\n"
        "  --channel FOLDER   serve the live channel from FOLDER (made by make_channel.sh)\n"
        "                     instead of the one the build made; its player script stays\n"
        "  --page KEY=FILE    answer KEY (e.g. /gg.htm) with FILE's bytes as an HTML page\n"
        "Each request is logged on standard error with its Host, Accept-Language and Cookie.\n",
        to);
}

bool ParseFault(std::string_view name, quorin::site::Fault& fault) {
    using quorin::site::Fault;
    static constexpr std::pair<std::string_view, Fault> kNames[] = {
        {"none", Fault::None},
        {"hang", Fault::Hang},
        {"drip", Fault::Drip},
        {"reset", Fault::Reset},
        {"huge", Fault::Huge},
        {"not-found", Fault::NotFound},
        {"server-error", Fault::ServerError},
        {"no-content", Fault::NoContent},
        {"redirect-loop", Fault::RedirectLoop},
    };
    for (const auto& [known, value] : kNames) {
        if (name == known) {
            fault = value;
            return true;
        }
    }
    return false;
}

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

bool ParsePort(const std::string& text, int& port) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used != text.size() || value < 0 || value > 65535) return false;
        port = value;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string bind = "127.0.0.1";
    int port = 18080;
    quorin::site::Fault fault = quorin::site::Fault::None;
    std::vector<std::pair<std::string, quorin::site::Fault>> faultsByKey;
    std::string setCookie;
    std::string channelFolder;
    std::vector<std::pair<std::string, std::string>> pages;  // key, file's bytes
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        }
        if ((arg == "--bind" || arg == "--port" || arg == "--fault" || arg == "--set-cookie" ||
             arg == "--channel" || arg == "--page") &&
            i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--page") {
                const std::size_t equals = value.find('=');
                std::string bytes;
                if (equals == std::string::npos || !ReadFile(value.substr(equals + 1), bytes)) {
                    std::fprintf(stderr, "quorin-site: bad page '%s'\n", value.c_str());
                    return 2;
                }
                pages.emplace_back(value.substr(0, equals), std::move(bytes));
            } else if (arg == "--set-cookie") {
                setCookie = value;
            } else if (arg == "--channel") {
                channelFolder = value;
            } else if (arg == "--bind") {
                bind = value;
            } else if (arg == "--fault") {
                const std::size_t equals = value.find('=');
                quorin::site::Fault parsed{};
                if (!ParseFault(std::string_view(value).substr(0, equals), parsed)) {
                    std::fprintf(stderr, "quorin-site: unknown fault '%s'\n", value.c_str());
                    return 2;
                }
                if (equals == std::string::npos) {
                    fault = parsed;
                } else {
                    faultsByKey.emplace_back(value.substr(equals + 1), parsed);
                }
            } else if (!ParsePort(value, port)) {
                std::fprintf(stderr, "quorin-site: bad port '%s'\n", value.c_str());
                return 2;
            }
            continue;
        }
        std::fprintf(stderr, "quorin-site: unknown or incomplete argument '%s'\n", argv[i]);
        Usage(stderr);
        return 2;
    }

    // The signals are taken by sigwait below; blocked before any thread starts so that every
    // thread inherits the mask.
    // A shell starts background jobs with SIGINT ignored; the defaults are restored first.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    quorin::site::SiteServer server(bind, port);
    std::mutex logMutex;
    server.SetRequestObserver([&logMutex](const quorin::site::RequestRecord& record) {
        std::lock_guard lock(logMutex);
        std::cerr << record.method << ' ' << record.target << "\t(Host: " << record.host
                  << ") (Accept-Language: " << record.acceptLanguage
                  << ") (Cookie: " << record.cookie << ")\n";
    });
    server.SetAllFaults(fault);
    server.SetCookie(setCookie);
    for (const auto& [key, keyFault] : faultsByKey) server.SetFault(key, keyFault);
    if (!channelFolder.empty()) {
        std::vector<quorin::site::ChannelFile> files = quorin::site::ChannelFilesIn(channelFolder);
        if (files.empty()) {
            std::fprintf(stderr, "quorin-site: no channel in '%s'\n", channelFolder.c_str());
            return 2;
        }
        for (quorin::site::ChannelFile& file : files)
            server.SetBody(file.target, std::move(file.bytes), std::move(file.type));
    }
    for (auto& [key, bytes] : pages) server.SetBody(key, std::move(bytes), "text/html");
    if (!server.Start()) {
        std::fprintf(stderr, "quorin-site: can't listen on %s:%d\n", bind.c_str(), port);
        return 1;
    }
    std::printf("serving the Quorin site stand-in on %s\n", server.BaseUrl().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    server.Stop();
    return 0;
}
