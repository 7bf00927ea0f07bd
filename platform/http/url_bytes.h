// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace quorin {

// The URL bytes with every byte >= 0x80, every control byte (0x00-0x1F, 0x7F) and the space
// replaced by %XX (upper-case hex); every other byte, including '%' of an existing escape, is
// kept as it is. Turns a GBK URL into one that HTTP clients and web views accept.
std::string PercentEncodeUrlBytes(std::string_view urlBytes);

}  // namespace quorin
