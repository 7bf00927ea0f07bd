// SPDX-License-Identifier: MIT
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "app/control_names.h"
#include "app/site.h"
#include "platform/ui_host.h"
#include "portal/handlers.h"

namespace quorin {
namespace {

// Requested in this order; only the second is shown.
constexpr std::array<const char*, 3> kCounterUrls = {
    "http://" QUORIN_MAIN_SITE_HOST "/count/count.asp?id=3",
    "http://" QUORIN_MAIN_SITE_HOST "/count/count.asp?id=1",
    "http://" QUORIN_MAIN_SITE_HOST "/count/count.asp?id=2",
};
constexpr std::size_t kShownCounter = 1;

// The number a text begins with, as a 32-bit integer:
// - leading spaces and tabs are skipped, then one optional '+' or '-';
// - the decimal digits that follow make the number; a fraction ('.' and digits) is dropped,
//   and so is everything else after the digits, an exponent included ("1e3" is 1);
// - a value beyond 32 bits saturates at the nearest 32-bit limit;
// - a text that does not begin with a number gives 0.
std::int32_t LeadingInteger(std::string_view text) {
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string_view::npos) return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), kLimit);
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The last `count` bytes of a text; count is a byte count computed in double precision.
std::string_view LastBytes(std::string_view text, double count) {
    if (count <= 0) return {};
    if (count >= static_cast<double>(text.size())) return text;
    return text.substr(text.size() - static_cast<std::size_t>(std::trunc(count)));
}

std::string_view FirstBytes(std::string_view text, double count) {
    if (count <= 0) return {};
    return text.substr(0, static_cast<std::size_t>(std::trunc(count)));
}

// 1-based position of the first occurrence, or -1.
double PositionOf(std::string_view text, std::string_view what) {
    const std::size_t at = text.find(what);
    return at == std::string_view::npos ? -1.0 : static_cast<double>(at) + 1.0;
}

}  // namespace

// The count is the number right after the first "none>" and before the next "<". Without the
// marker the position is -1, which drops the first three bytes of the page instead; pages
// from the site have always been read this way, so it is kept.
Text ExtractCounterValue(const Text& page) {
    const std::string_view bytes = page.bytes();
    const double length = static_cast<double>(bytes.size());
    const double marker = PositionOf(bytes, "none>");
    const std::string_view tail = LastBytes(bytes, length - marker - 4);
    const std::string_view digits = FirstBytes(tail, PositionOf(tail, "<") - 1);
    return Text(std::string_view(std::to_string(LeadingInteger(digits))));
}

void OnCountTimer(UiHost& host) {
    OnCountButtonClicked(host);
}

void OnCountButtonClicked(UiHost& host) {
    host.StartThread(&CountWorker);
}

void CountWorker(UiHost& host) {
    host.YieldToEvents();
    std::array<Text, kCounterUrls.size()> values;
    bool shownAnswered = true;
    for (std::size_t i = 0; i < kCounterUrls.size(); ++i) {
        const Bytes page = host.HttpReadFile(kCounterUrls[i]);
        if (i == kShownCounter) shownAnswered = host.LastReadAnswered();
        values[i] = ExtractCounterValue(host.BytesToText(page));
    }
    host.YieldToEvents();
    host.SetControlText(WindowId::Main, main_window::kCountLabel,
                        values[kShownCounter] + "人与您同在");
    // Only the shown count matters: the worker runs again, all three reads as at the start,
    // when its read got no answer.
    if (!shownAnswered) host.RetryLater(&CountWorker);
}

}  // namespace quorin
