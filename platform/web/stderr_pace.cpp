// SPDX-License-Identifier: MIT
#include "platform/web/stderr_pace.h"

#include <cstdio>
#include <utility>

#include "app/product.h"

namespace quorin {

StderrPace::StderrPace() : StderrPace([] { return Clock::now(); }) {}

StderrPace::StderrPace(std::function<Clock::time_point()> now) : now_(std::move(now)) {}

std::optional<std::string> StderrPace::pace(RefusalLine kind, std::string text) {
    Kind& paced = kinds_[static_cast<std::size_t>(kind)];
    const Clock::time_point now = now_();
    if (paced.lastWritten && now - *paced.lastWritten < kEvery) {
        ++paced.heldBack;
        return std::nullopt;
    }
    if (paced.heldBack > 0) text += " (and " + std::to_string(paced.heldBack) + " more like it)";
    paced.lastWritten = now;
    paced.heldBack = 0;
    return text;
}

void StderrPace::say(RefusalLine kind, std::string text) {
    if (const std::optional<std::string> line = pace(kind, std::move(text)))
        std::fprintf(stderr, QUORIN_APP_ID ": %s\n", line->c_str());
}

}  // namespace quorin
