// SPDX-License-Identifier: MIT
#include "tools/site/channel_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace quorin::site {
namespace {

std::string TypeOf(const std::filesystem::path& file) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {".m3u8", "application/vnd.apple.mpegurl"},
        {".mp4", "video/mp4"},
        {".m4s", "video/mp4"},
        {".js", "text/javascript; charset=utf-8"},
    };
    const std::string extension = file.extension().string();
    for (const auto& [known, type] : kTypes)
        if (extension == known) return std::string(type);
    return {};
}

}  // namespace

std::vector<ChannelFile> ChannelFiles() {
    return ChannelFilesIn(QUORIN_CHANNEL_DIR);
}

std::vector<ChannelFile> ChannelFilesIn(const std::string& folder) {
    std::vector<ChannelFile> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string type = TypeOf(entry.path());
        if (type.empty() || !entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        files.push_back({"/live/" + entry.path().filename().string(), std::move(bytes), type});
    }
    std::sort(files.begin(), files.end(),
              [](const ChannelFile& a, const ChannelFile& b) { return a.target < b.target; });
    return files;
}

}  // namespace quorin::site
