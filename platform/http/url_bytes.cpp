// SPDX-License-Identifier: MIT
#include "platform/http/url_bytes.h"

namespace quorin {

std::string PercentEncodeUrlBytes(std::string_view urlBytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(urlBytes.size());
    for (const char c : urlBytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        } else {
            encoded += c;
        }
    }
    return encoded;
}

}  // namespace quorin
