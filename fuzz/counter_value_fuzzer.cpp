// SPDX-License-Identifier: MIT
// Any page gives a decimal 32-bit integer in canonical form, and a page that shows a short
// count right after the marker gives exactly that count.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "portal/handlers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page(reinterpret_cast<const char*>(data), size);
    const std::string value(
        quorin::ExtractCounterValue(quorin::Text(std::string_view(page))).bytes());

    std::int32_t parsed = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (error != std::errc() || end != value.data() + value.size()) std::abort();
    if (std::to_string(parsed) != value) std::abort();  // no '+', no leading zeros

    const std::size_t marker =
        page.find('\0') == std::string::npos ? page.find("none>") : std::string::npos;
    if (marker != std::string::npos) {
        const std::size_t start = marker + 5;
        const std::size_t stop = page.find('<', start);
        const std::string digits = page.substr(start, stop == std::string::npos ? 0 : stop - start);
        if (stop != std::string::npos && !digits.empty() && digits.size() <= 9 &&
            digits.find_first_not_of("0123456789") == std::string::npos &&
            std::to_string(std::stol(digits)) != value)
            std::abort();
    }
    return 0;
}
